// Drives `vantorel mcp` with the MCP TypeScript SDK's own client: connect,
// list the tools, call the document tools on fixtures and check each
// structured result against the tool's output schema.
//
//   node client.mjs <vantorel program> <fixtures folder>
//
// Exits 77 (skipped) when the SDK is not installed (scripts/setup installs it).
import assert from 'node:assert/strict';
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
        assert.ok(valid(result.structuredContent), `${name}: ${JSON.stringify(valid.errors)}`);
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

    // A refusal is a tool error, not a protocol error.
    const refused = await client.callTool({ name: 'read_document', arguments: { path: file('original.docx'), view: 'Accepted' } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text, 'view must be "accepted" or "rejected", not "Accepted"');
    console.log('MCP SDK client: all checks passed');
} finally {
    await client.close();
    fs.rmSync(work, { recursive: true, force: true });
}
