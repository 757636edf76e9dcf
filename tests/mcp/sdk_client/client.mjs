// Drives `vantorel mcp` with the MCP TypeScript SDK's own client: connect,
// list the tools, call the document tools on fixtures, run a negotiation
// through the project tools, and check each structured result against the
// tool's output schema and each file a result names with a user's tool.
//
//   node client.mjs <vantorel program> <fixtures folder>
//
// Exits 77 (skipped) when the SDK is not installed (scripts/setup installs it).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SKIPPED = 77;
let Client, StdioClientTransport, Ajv;
try {
    ({ Client } = await import('@modelcontextprotocol/sdk/client/index.js'));
    ({ StdioClientTransport } = await import('@modelcontextprotocol/sdk/client/stdio.js'));
    ({ default: Ajv } = await import('ajv'));
} catch (error) {
    console.log(`skipped: the MCP SDK is not installed (run scripts/setup): ${error.message}`);
    process.exit(SKIPPED);
}

// The issues of the round: one raised by a change of the buyer's draft,
// updated, checked, exported as a Word table and a spreadsheet, and the
// key-changes memo as a Word document and a PDF; the project listed after each.
async function issueSteps({ call, readable, after, matter }) {
    const added = await call('add_issue', { project: matter, document: '1', topic: 'Price', change: '1', their_position: 'Lower' });
    assert.equal(added.id, 1);
    assert.equal(added.document_name, 'Share Purchase Agreement');
    assert.equal(added.links.length, 1);
    assert.equal(added.links[0].role, 'raised');
    assert.equal(added.links[0].change, 0);
    await after();
    const updated = await call('update_issue', { project: matter, id: added.id, status: 'for client', our_position: 'Hold at 100', priority: 'high' });
    assert.equal(updated.status, 'for client');
    assert.equal(updated.priority, 'high');
    assert.equal(updated.links_changed, false);
    assert.deepEqual(updated.links, added.links);
    await after();
    const checked = await call('check_issues', { project: matter });
    assert.deepEqual(checked.drifted_issues, []);
    assert.deepEqual(checked.errors, []);
    await after();
    for (const name of ['issues.docx', 'issues.xlsx']) {
        const exported = await call('export_issues', { project: matter, output: path.join(matter, name) });
        assert.deepEqual(exported, { output: path.join(matter, name), layout: 'issues', rows: 1 });
        readable(exported.output);
        await after();
    }
    for (const name of ['key-changes.docx', 'key-changes.pdf']) {
        const memo = await call('export_key_changes', { project: matter, document: '1', output: path.join(matter, name) });
        assert.equal(memo.output, path.join(matter, name));
        assert.equal(memo.has_review, false);
        assert.ok(memo.changes > 0);
        assert.deepEqual(memo.decisions.map((d) => d.topic), ['Price']);
        assert.equal(memo.decision_status, 'for client');
        assert.equal(typeof memo.summary, 'string');
        readable(memo.output);
        await after();
    }
}

const [program, fixtures] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantorel-mcp-sdk-'));
for (const name of ['original.docx', 'revised.docx', 'reviewed.docx', 'deck-original.pptx', 'deck-revised.pptx'])
    fs.copyFileSync(path.join(fixtures, name), path.join(work, name));
const file = (name) => path.join(work, name);

const transport = new StdioClientTransport({
    command: program,
    args: ['mcp'],
    // Keep the comments of these runs away from the user's own folders.
    env: { ...process.env, HOME: work, XDG_DATA_HOME: path.join(work, 'data'), VANTOREL_REVIEWS_DIR: path.join(work, 'reviews') },
    stderr: 'pipe',
});
const client = new Client({ name: 'vantorel-test', version: '1.0.0' });
const ajv = new Ajv({ strict: false, allErrors: true });

// Comments on the buyer's draft, on words the round changed, then our turn
// on it: listed first, then the working copy written as the newest version.
async function commentAndTurnSteps({ call, listed, readable, matter, file, versions }) {
    const project = { project: matter, document: '1' };
    const inserted = versions.changes.filter((c) => c.kind === 'insertion').map((c) => c.text.trim());
    const quote = inserted.sort((a, b) => b.length - a.length)[0];
    const added = await call('add_comment', { ...project, quote, text: 'Say who pays the costs of completion.' });
    assert.equal(added.quote, quote);
    assert.equal(added.found, true);
    assert.equal(added.author, 'AI assistant');
    await listed([2]);
    const replied = await call('reply_to_comment', { ...project, id: added.id, text: 'Each side pays its own.' });
    assert.equal(replied.status, 'open');
    assert.deepEqual(replied.replies.map((r) => r.text), ['Each side pays its own.']);
    await listed([2]);
    const comments = await call('list_comments', project);
    assert.equal(comments.open, 1);
    assert.deepEqual(comments.comments, [replied]);
    readable(comments.document);
    assert.ok(JSON.parse(fs.readFileSync(comments.comments_file, 'utf8')).comments.length === 1);
    await listed([2]);
    const exported = await call('export_comments', { ...project, output: file('comments.docx'), markdown: file('comments.md') });
    assert.equal(exported.word_comments, 1);
    readable(exported.document);
    readable(exported.output);
    assert.match(fs.readFileSync(exported.markdown, 'utf8'), /^# Comments on revised\.docx\n/);
    await listed([2]);

    const changes = await call('start_turn', { ...project, list_only: true });
    assert.equal(changes.written, false);
    assert.equal(changes.sent_version, 1);
    assert.equal(changes.received_version, 2);
    assert.ok(changes.changes > 0);
    assert.equal(changes.change_list.length, changes.changes);
    await listed([2]);
    const turn = await call('start_turn', { ...project, decline: ['1'] });
    assert.equal(turn.written, true);
    assert.equal(turn.version, 3);
    assert.deepEqual(turn.declined_changes.slice(0, 1), [1]);
    readable(turn.output);
    assert.equal((await listed([3])).documents[0].versions[2].path, turn.output);
}

try {
    await client.connect(transport);
    assert.equal(client.getServerVersion().name, 'vantorel');
    assert.equal(client.getServerVersion().version, '0.21.0');
    assert.match(client.getInstructions(), /^Tools for DOCX \(and PPTX\) files\./);

    const { tools } = await client.listTools();
    assert.equal(tools.length, 22);
    assert.equal(tools[0].name, 'compare_documents');
    assert.equal(tools[21].name, 'start_turn');
    assert.equal(new Set(tools.map((t) => t.name)).size, 22);
    const schemas = new Map(tools.filter((t) => t.outputSchema).map((t) => [t.name, ajv.compile(t.outputSchema)]));
    assert.deepEqual([...schemas.keys()], ['compare_documents', 'sanitize_document', 'read_document']);

    // Every call's structured content must satisfy the tool's output
    // schema, and its text must be the same object.
    const call = async (name, args) => {
        const result = await client.callTool({ name, arguments: args });
        assert.equal(result.isError, false, `${name} failed: ${JSON.stringify(result.content)}`);
        const valid = schemas.get(name);
        if (valid) assert.ok(valid(result.structuredContent), `${name}: ${JSON.stringify(valid.errors)}`);
        assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
        return result.structuredContent;
    };

    const compared = await call('compare_documents', { original: file('original.docx'), revised: file('revised.docx') });
    assert.equal(compared.format, 'word');
    assert.equal(compared.output, file('revised-redline.docx'));
    assert.ok(fs.statSync(compared.output).isFile());
    assert.ok(compared.total_changes > 0);
    assert.equal(compared.changes.length, compared.total_changes);

    const paragraphs = async (p, view) => (await call('read_document', { path: p, view })).paragraphs;
    const original = await paragraphs(file('original.docx'), 'accepted');
    const revised = await paragraphs(file('revised.docx'), 'accepted');
    assert.notDeepEqual(original, revised);
    assert.deepEqual(await paragraphs(compared.output, 'accepted'), revised);
    assert.deepEqual(await paragraphs(compared.output, 'rejected'), original);

    const deck = await call('compare_documents', { original: file('deck-original.pptx'), revised: file('deck-revised.pptx') });
    assert.equal(deck.format, 'powerpoint');
    assert.equal(deck.pdf, file('deck-revised-comparison.pdf'));
    assert.equal(deck.output, undefined);

    const slides = await call('read_document', { path: file('deck-revised.pptx') });
    assert.ok(slides.slides.length > 0);
    assert.deepEqual(slides.slides.flatMap((s) => s.paragraphs), slides.paragraphs);

    const sanitized = await call('sanitize_document', { path: file('reviewed.docx') });
    assert.equal(sanitized.output, file('reviewed-sanitized.docx'));
    assert.ok(fs.statSync(sanitized.output).isFile());
    assert.ok(sanitized.authors_replaced.length > 0);

    // A negotiation kept in a project: our draft, the buyer's answer, their
    // comparison and the report of the round, the project listed after each step.
    const have = (tool, args) => {
        try {
            execFileSync(tool, args, { stdio: 'ignore' });
            return true;
        } catch {
            return false;
        }
    };
    const hasPdfinfo = have('pdfinfo', ['-v']);
    // The system's python, where Debian's python-docx is installed.
    const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
    const hasDocx = have(python, ['-c', 'import docx']);
    const hasXlsx = have(python, ['-c', 'import openpyxl']);
    if (!hasPdfinfo) console.log('note: pdfinfo is missing; the PDFs are only checked to be there');
    if (!hasDocx) console.log('note: python-docx is missing; the Word files are only checked to be there');
    if (!hasXlsx) console.log('note: openpyxl is missing; the spreadsheets are only checked to be there');
    const readable = (p) => {
        assert.ok(fs.statSync(p).isFile(), `${p} is missing`);
        if (p.endsWith('.pdf') && hasPdfinfo) assert.match(execFileSync('pdfinfo', [p]).toString(), /^Pages:\s+[1-9]/m);
        if (p.endsWith('.docx') && hasDocx)
            execFileSync(python, ['-c', 'import docx, sys; docx.Document(sys.argv[1])', p]);
        if (p.endsWith('.xlsx') && hasXlsx)
            execFileSync(python, ['-c', 'import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])', p]);
    };
    const matter = file('Sale');
    const listed = async (versions) => {
        const project = await call('list_project', { project: matter });
        assert.deepEqual(project.documents.map((d) => d.versions.length), versions);
        for (const document of project.documents)
            for (const version of document.versions) {
                assert.equal(version.exists, true);
                readable(version.path);
            }
        return project;
    };
    const created = await call('create_project', { folder: matter });
    assert.equal(created.name, 'Sale');
    assert.ok(fs.statSync(created.project_file).isFile());
    await listed([]);
    assert.equal((await call('set_our_party', { project: matter, our_party: 'Seller' })).our_party, 'Seller');
    await listed([]);
    const added = await call('add_project_document', { project: matter, name: 'Share Purchase Agreement' });
    assert.equal(added.documents[0].name, 'Share Purchase Agreement');
    await listed([0]);
    const ours = await call('add_project_version', { project: matter, document: '1', file: file('original.docx'), ours: true, label: 'Our draft' });
    assert.equal(ours.number, 1);
    readable(ours.path);
    assert.equal((await listed([1])).documents[0].versions[0].party, 'Seller');
    const theirs = await call('add_project_version', { project: matter, document: 'Share Purchase Agreement', file: file('revised.docx'), party: 'Buyer', label: "Buyer's comments" });
    assert.equal(theirs.number, 2);
    assert.equal(theirs.title, "Share Purchase Agreement · v2 Buyer's comments");
    readable(theirs.path);
    await listed([2]);
    const versions = await call('compare_versions', { project: matter, document: '1', pdf: path.join(matter, 'round-1.pdf') });
    assert.equal(versions.format, 'word');
    assert.equal(versions.original_version, 1);
    assert.equal(versions.revised_version, 2);
    assert.ok(versions.total_changes > 0);
    assert.ok('untracked_changes' in versions, 'the buyer\'s changes are checked for changes made without tracking');
    readable(versions.output);
    readable(versions.pdf);
    await listed([2]);
    const untracked = await call('check_untracked_changes', { project: matter, document: '1', output: path.join(matter, 'untracked.docx') });
    assert.equal(untracked.sent_version, 1);
    assert.equal(untracked.received_version, 2);
    assert.equal(untracked.changes.length, Math.min(untracked.untracked_changes, 200));
    readable(untracked.output);
    await listed([2]);
    await issueSteps({ call, readable, after: () => listed([2]), matter });
    const report = await call('export_documents_report', { project: matter });
    assert.equal(report.pdf, path.join(matter, 'Sale-comparison.pdf'));
    assert.equal(report.documents.length, 1);
    assert.deepEqual(report.skipped, []);
    readable(report.pdf);
    await listed([2]);
    await commentAndTurnSteps({ call, listed, readable, matter, file, versions });

    // A refusal is a tool error, not a protocol error.
    const refused = await client.callTool({ name: 'read_document', arguments: { path: file('original.docx'), view: 'Accepted' } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text, 'view must be "accepted" or "rejected", not "Accepted"');
    console.log('MCP SDK client: all checks passed');
} finally {
    await client.close();
    fs.rmSync(work, { recursive: true, force: true });
}
