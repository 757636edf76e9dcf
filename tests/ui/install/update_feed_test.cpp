// Self-update of a Linux installation against a local HTTPS feed: a test
// server on 127.0.0.1 with a certificate made for the run, and a release
// key made for the run. A release that fails any check ends in Failed with
// nothing staged; a good one is staged, checked again and applied.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <fmt/format.h>

#include "office/package/zip.h"
#include "process.h"
#include "support/base/file.h"
#include "ui/kit/install/installation.h"
#include "ui/kit/install/release.h"
#include "ui/kit/install/updates.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Lets Key own an OpenSSL key. Functions that only use the key take the raw pointer and leave
// ownership with the caller.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Returns an empty Key when any OpenSSL step fails, which SetUp later takes as a reason to skip.
// The pointer has to start as null, since EVP_PKEY_keygen allocates a new key only then, and the
// conditions rely on short-circuiting to run the initialisation before the generation.
Key new_release_key() {
    EVP_PKEY* key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1) return {};
    return Key(key);
}

// A raw Ed25519 public key is 32 bytes, so the result is 64 lower-case hex digits, the form
// UpdateSettings takes as its release key.
std::string public_hex(EVP_PKEY* key) {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &length);
    std::string hex;
    for (unsigned char byte : raw) hex += fmt::format("{:02x}", byte);
    return hex;
}

std::string sign(EVP_PKEY* key, const std::string& text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    // Ed25519 hashes internally, so no digest may be named here, and the text must be signed in
    // one call rather than piece by piece.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key);
    // length goes in as the size of the buffer and comes back as the bytes written, 64 for
    // Ed25519. That makes 128 hex digits, the signature length used in the record test at the end.
    EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) hex += fmt::format("{:02x}", signature[i]);
    return hex;
}

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

// Checks with EXPECT because a gtest ASSERT can only be used in a function returning void. A
// failed archive therefore gives an empty string, and the test goes on with its failure recorded.
// The fixed DosTime keeps the clock out of the bytes.
std::string zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter writer(DosTime{});
    for (const auto& [name, data] : entries) EXPECT_TRUE(writer.add(name, data));
    Result<std::string> archive = writer.finish();
    EXPECT_TRUE(archive);
    return archive ? *archive : std::string();
}

// Covers what applying must handle: the program itself, a second file beside it and one in a
// subfolder that has to be created.
const std::vector<std::pair<std::string, std::string>> kNewVersion = {
    {"vantorel-ui", "#!/bin/sh\necho 0.22.0\n"}, {"libvantorel-ui-window.so", "window"}, {"share/readme", "x"}};

// The server, its certificate and the release key are costly, so they are made once and shared by
// the suite. Each test gets an installation of its own below the shared folder, and publishes
// under its own scenario names so that releases do not overwrite each other.
class UpdateFeed : public ::testing::Test {
protected:
    // Any step that fails returns early with base_ still null, which SetUp turns into a skip. That
    // is why base_ and release_key_ are set last, after the server has answered.
    static void SetUpTestSuite() {
        for (const char* tool : {"/usr/bin/openssl", "/usr/bin/python3"})
            if (!fs::exists(tool)) return;
        // The process id keeps simultaneous runs apart. Removing the folder first clears leftovers
        // of an earlier run that had the same id.
        folder_ = new fs::path(fs::temp_directory_path() / ("vantorel-feed-" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        fs::create_directories(*folder_ / "feed");
        const fs::path cert = *folder_ / "cert.pem", key = *folder_ / "key.pem";
        // The certificate is self-signed and doubles as the authority file given to the client.
        // The address must be in subjectAltName, as a client connecting to an IP address compares
        // it with the entries there.
        testing::ProcessResult made = testing::run_process(
            {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"});
        if (made.status != 0) return;
        server_ = new testing::Process({"/usr/bin/python3", std::string(VANTOREL_UI_INSTALL_TESTS) + "/https_feed.py",
                                        (*folder_ / "feed").string(), cert.string(), key.string()});
        // Waits for a full line, so that the port number is not read while only part of it has
        // arrived.
        if (!server_->wait_for_output("\n", std::chrono::seconds(20))) return;
        const std::string& line = server_->output();
        if (!line.starts_with("port ")) return;
        // The number starts at index 5, after "port ". For "port 40001" and a newline at index 10,
        // the length is 10 - 5 = 5, which gives 40001.
        base_ = new std::string("https://127.0.0.1:" + line.substr(5, line.find('\n') - 5));
        // Gives up the unique_ptr's ownership to the static pointer; TearDownTestSuite frees it.
        release_key_ = new_release_key().release();
    }
    // Also runs after a setup that stopped halfway. Deleting null and EVP_PKEY_free on null do
    // nothing, but the folder is dereferenced and needs its check. The server goes before the
    // folder it serves from.
    static void TearDownTestSuite() {
        delete server_;
        if (folder_) fs::remove_all(*folder_);
        delete folder_;
        delete base_;
        EVP_PKEY_free(release_key_);
    }

    // Lays out a minimal installation: the marker file, one version folder and a current link to
    // it. Without the marker the copy does not count as installed and has no update manager.
    void SetUp() override {
        // Skipping inside SetUp keeps the test body from running, so the bodies may dereference
        // base_ unchecked.
        if (!base_ || !release_key_)
            GTEST_SKIP() << "no local HTTPS feed: openssl and python3 are needed (scripts/setup installs them)";
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = *folder_ / ("install-" + name_);
        fs::create_directories(root_ / "versions" / "0.21.0");
        ASSERT_TRUE(write_file(root_ / kInstallMarker, ""));
        ASSERT_TRUE(write_file(root_ / "versions" / "0.21.0" / "vantorel-ui", "old"));
        // The link is relative to the installation's root, and the tests compare its stored text,
        // so an absolute target would fail them even if it led to the same folder.
        fs::create_directory_symlink("versions/0.21.0", root_ / "current");
    }

    // A release published under the test's own folder of the feed.
    void publish(const std::string& scenario, const std::string& version, const std::string& package,
                 const std::optional<std::string>& claimed_sha = std::nullopt, EVP_PKEY* signer = nullptr,
                 std::optional<std::uint64_t> claimed_size = std::nullopt) {
        const fs::path place = *folder_ / "feed" / scenario;
        fs::create_directories(place);
        // The claimed hash and size replace the true ones only when given. This lets a scenario
        // publish a record that disagrees with its package in exactly one point.
        ReleaseRecord record{version,
                             "vantorel-" + version + "-linux-x64.zip",
                             claimed_size.value_or(package.size()),
                             claimed_sha.value_or(sha256_hex(package)),
                             {}};
        // Signed last, over the values as claimed. A false hash or size is thus covered by a good
        // signature, and such a release gets past the signature check to fail at the check meant
        // for it. Passing another signer does the reverse: true values under the wrong key.
        record.signature = sign(signer ? signer : release_key_, signed_release_text(record));
        ASSERT_TRUE(write_file(place / record.file, package));
        ASSERT_TRUE(write_file(place / "release.json",
                               fmt::format(R"({{"version": "{}", "file": "{}", "size": {}, "sha256": "{}", )"
                                           R"("signature": "{}"}})",
                                           record.version, record.file, record.size, record.sha256, record.signature)));
    }

    // Builds the installer as it would be in the running 0.21.0 program, with the feed, the key
    // and the certificate of this run.
    std::unique_ptr<InstallerFramework> framework(const std::string& feed) {
        UpdateSettings settings;
        settings.feed = feed;
        settings.release_key = public_hex(release_key_);
        settings.running_version = "0.21.0";
        settings.program = root_ / "versions" / "0.21.0" / "vantorel-ui";
        settings.https.ca_file = *folder_ / "cert.pem";
        // Records the program and arguments instead of launching anything. The lambda captures the
        // fixture, so the framework must not be used after the test has ended.
        settings.start = [this](const fs::path& program, const std::vector<std::string>& args) -> Status {
            started_ = program;
            started_args_ = args;
            return {};
        };
        return linux_installer_framework(std::move(settings));
    }

    // The whole check as the window runs it, with the jobs run at once.
    Updates check(const InstallerFramework& installer) {
        Updates updates = initial_updates(installer);
        UpdateTasks tasks;
        // Hands out a pointer to the local variable, which is sound only because run_in_background
        // finishes each job and its done step before check_for_updates returns.
        tasks.state = [&] { return &updates; };
        tasks.run_in_background = [](std::function<void()> job, std::function<void()> done) {
            job();
            done();
        };
        tasks.changed = [] {};
        check_for_updates(tasks, installer);
        return updates;
    }

    bool nothing_staged() const {
        std::error_code error;
        // For a missing folder is_empty reports an error and yields false, so the second half is
        // what accepts that case.
        return fs::is_empty(root_ / "staged", error) || !fs::exists(root_ / "staged");
    }

    std::string name_;
    fs::path root_;
    // Stays empty until the start callback runs, which is how the tests tell that nothing was
    // launched.
    std::optional<fs::path> started_;
    std::vector<std::string> started_args_;

    static fs::path* folder_;
    static testing::Process* server_;
    static std::string* base_;
    static EVP_PKEY* release_key_;
};

// These have to start as null: SetUp and TearDownTestSuite read them even when the suite's setup
// returned early.
fs::path* UpdateFeed::folder_ = nullptr;
testing::Process* UpdateFeed::server_ = nullptr;
std::string* UpdateFeed::base_ = nullptr;
EVP_PKEY* UpdateFeed::release_key_ = nullptr;

TEST_F(UpdateFeed, AReleaseThatFailsACheckEndsFailedWithNothingStaged) {
    const std::string package = zip(kNewVersion);
    // A valid key that is not the one the framework was given, so the signature is well formed but
    // does not match.
    Key stranger = new_release_key();
    struct Row {
        std::string scenario;
        std::function<void()> publish;
        std::string error;
    };
    // Each row stops at a different check. The oversized one claims one byte less than the package
    // has, and the download is cut off by the size in the record, not by a general limit. The last
    // row publishes nothing, so the record itself gives a 404.
    const std::vector<Row> rows = {
        {"bad-sha", [&] { publish("bad-sha", "0.22.0", package, sha256_hex("something else")); },
         "the update's SHA-256 does not match its release"},
        {"bad-signature", [&] { publish("bad-signature", "0.22.0", package, {}, stranger.get()); },
         "the release's signature does not match the release key"},
        {"larger-than-its-record",
         [&] { publish("larger-than-its-record", "0.22.0", package, {}, nullptr, package.size() - 1); },
         fmt::format("{}/larger-than-its-record/vantorel-0.22.0-linux-x64.zip is larger than {} bytes", *base_,
                     package.size() - 1)},
        {"missing", [] {},
         fmt::format("cannot download {}/missing/release.json: The requested URL returned error: 404", *base_)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        row.publish();
        const std::unique_ptr<InstallerFramework> installer = framework(*base_ + "/" + row.scenario);
        const Updates updates = check(*installer);
        EXPECT_EQ(updates.status, UpdateStatus::Failed);
        EXPECT_EQ(updates.error, row.error);
        EXPECT_TRUE(nothing_staged());
        EXPECT_EQ(pending_update_state(*installer), std::nullopt);
        // The running installation must be untouched by a failed check, so the link still names
        // the old version.
        EXPECT_EQ(fs::read_symlink(root_ / "current"), fs::path("versions/0.21.0"));
    }
}

TEST_F(UpdateFeed, OnlyHttpsIsAskedAndNothingOlderIsAnUpdate) {
    publish("same", "0.21.0", zip(kNewVersion));
    EXPECT_EQ(check(*framework(*base_ + "/same")).status, UpdateStatus::UpToDate);
    // The error is about the address and not about a failed connection, so the scheme is refused
    // before anything is sent.
    const Updates plain = check(*framework("http://127.0.0.1:9/feed"));
    EXPECT_EQ(plain.status, UpdateStatus::Failed);
    EXPECT_EQ(plain.error, "http://127.0.0.1:9/feed/release.json is not an https:// address");
    // A build without a release key, and a copy outside an installation, have no update manager.
    UpdateSettings keyless;
    // Sets all that an installed copy needs except release_key, while the marker is still in
    // place, so the missing key alone accounts for NotInstalled.
    keyless.feed = *base_;
    keyless.program = root_ / "versions" / "0.21.0" / "vantorel-ui";
    EXPECT_EQ(initial_updates(*linux_installer_framework(keyless)).status, UpdateStatus::NotInstalled);
    // Comes last because the checks above need the marker. This framework has its key, so only the
    // missing marker can be the cause.
    fs::remove(root_ / kInstallMarker);
    EXPECT_EQ(initial_updates(*framework(*base_ + "/same")).status, UpdateStatus::NotInstalled);
}

TEST_F(UpdateFeed, AGoodReleaseIsStagedThenCheckedAgainAndApplied) {
    publish("good", "0.22.0", zip(kNewVersion));
    const std::unique_ptr<InstallerFramework> installer = framework(*base_ + "/good");
    const Updates updates = check(*installer);
    ASSERT_EQ(updates.status, UpdateStatus::Ready) << updates.error;
    EXPECT_EQ(updates.version, "0.22.0");
    EXPECT_TRUE(fs::is_regular_file(root_ / "staged" / "package.zip"));
    // The next start finds it waiting, and applies it before the window opens.
    EXPECT_EQ(initial_updates(*installer), (Updates{UpdateStatus::Ready, "0.22.0", {}, {}}));
    // The arguments go to the new program unchanged, here one whose file name begins with a dash.
    ASSERT_TRUE(apply_pending_update(*installer, {"--add=/t/-a.docx"}));
    // The program is started through the current link, which by then leads to 0.22.0, and not by
    // its version folder.
    EXPECT_EQ(started_, root_ / "current" / "vantorel-ui");
    EXPECT_EQ(started_args_, std::vector<std::string>{"--add=/t/-a.docx"});
    EXPECT_EQ(fs::read_symlink(root_ / "current"), fs::path("versions/0.22.0"));
    for (const auto& [name, data] : kNewVersion) EXPECT_EQ(read_file(root_ / "current" / name), data) << name;
    struct stat info {};
    ASSERT_EQ(::stat((root_ / "current" / "vantorel-ui").c_str(), &info), 0);
    // The archive was written from names and data only, with no file mode passed, so the execute
    // bit has to come from applying the update.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_TRUE(fs::exists(root_ / "versions" / "0.21.0" / "vantorel-ui")) << "the running version stays";
    // Applying consumes the staged files; otherwise the next start would find the same update
    // waiting again.
    EXPECT_TRUE(nothing_staged());
    EXPECT_EQ(pending_update_state(*installer), std::nullopt);
}

// Every row gets as far as Ready, which shows that downloading checks the signature, size and hash
// but not what the archive holds. The contents are looked at only when the update is applied.
TEST_F(UpdateFeed, NothingIsAppliedUnlessTheStagedUpdateStillPassesEveryCheck) {
    struct Row {
        std::string scenario;
        std::string package;
        // Receives the staged folder after the check and before the restart, the time in which
        // files on disk could change.
        std::function<void(const fs::path&)> tamper;
        std::string error;
    };
    const std::string good = zip(kNewVersion);
    // The first error is only the start of the message. In the second row the record's version is
    // altered while its signature stays, and the staged update then counts as gone. The last two
    // packages are correctly signed and hashed, and are refused for their entries: a name that
    // leads out of the folder, and no vantorel-ui at the top level.
    const std::vector<Row> rows = {
        {"changed-on-disk", good,
         [](const fs::path& staged) {
             ASSERT_TRUE(write_file(staged / "package.zip", zip({{"vantorel-ui", "evil"}})));
         },
         "the downloaded update does not pass its checks: the update is "},
        {"record-changed-on-disk", good,
         [](const fs::path& staged) {
             Result<std::string> text = read_file(staged / "release.json");
             ASSERT_TRUE(text);
             const std::size_t at = text->find("0.22.0");
             // Both versions have six characters, so the replacement leaves the rest of the record
             // as it was.
             ASSERT_TRUE(write_file(staged / "release.json", text->replace(at, 6, "0.23.0")));
         },
         "the downloaded update is gone; check for updates again"},
        {"escaping-entry", zip({{"vantorel-ui", "x"}, {"../evil", "x"}}), [](const fs::path&) {},
         "the update holds an entry named \"../evil\""},
        {"no-program", zip({{"bin/other", "x"}}), [](const fs::path&) {}, "the update holds no vantorel-ui"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        publish(row.scenario, "0.22.0", row.package);
        const std::unique_ptr<InstallerFramework> installer = framework(*base_ + "/" + row.scenario);
        // An ASSERT, because tampering with files that were never staged would prove nothing.
        ASSERT_EQ(check(*installer).status, UpdateStatus::Ready);
        row.tamper(root_ / "staged");
        Status restarted = request_restart_to_update(*installer, {"--add=/t/a.docx"});
        ASSERT_FALSE(restarted);
        EXPECT_TRUE(restarted.error().to_string().starts_with(row.error)) << restarted.error().to_string();
        EXPECT_EQ(started_, std::nullopt);
        EXPECT_EQ(fs::read_symlink(root_ / "current"), fs::path("versions/0.21.0"));
        // The refusal must leave no half-made version folder, which a later update to the same
        // version would meet.
        EXPECT_FALSE(fs::exists(root_ / "versions" / "0.22.0"));
        EXPECT_FALSE(fs::exists(*folder_ / "evil"));
        // The rows share one installation, so the refused update is cleared to let the next row
        // start with nothing waiting.
        fs::remove_all(root_ / "staged");
    }
}

TEST(ReleaseRecord, AMalformedRecordIsRefusedWithTheReason) {
    // Filler of the right length, 64 and 128 hex digits. Parsing accepts it, so the signature is
    // not verified at this stage but later against the release key.
    const std::string sha(64, 'a'), signature(128, 'b');
    // The size is inserted without quotes, so a row can pass text of its own to make it a JSON
    // string instead of a number.
    const auto record = [&](std::string version, std::string file, std::string size) {
        return fmt::format(R"({{"version": "{}", "file": "{}", "size": {}, "sha256": "{}", "signature": "{}"}})",
                           version, file, size, sha, signature);
    };
    // An empty error means the record is accepted, so a version of two parts is enough. The size
    // limits are inclusive: 536870912 is 512 * 1024 * 1024, and the rows try 0 and one byte above.
    // The repeated version is reported although the file is missing too, so duplicates are noticed
    // before absent fields.
    const std::pair<std::string, std::string> rows[] = {
        {record("0.22", "v.zip", "1"), ""},
        {record("0.22-beta", "v.zip", "1"), "the release's version 0.22-beta is not a version number"},
        {record("0.22.0", "../v.zip", "1"), "the release's file ../v.zip is not a plain file name"},
        {record("0.22.0", ".v.zip", "1"), "the release's file .v.zip is not a plain file name"},
        {record("0.22.0", "v.zip", "0"), "the release's size 0 is not between 1 and 536870912 bytes"},
        {record("0.22.0", "v.zip", "536870913"), "the release's size 536870913 is not between 1 and 536870912 bytes"},
        {record("0.22.0", "v.zip", "\"1\""), "the release's size is not a number"},
        {R"({"version": "1", "version": "2"})", "the release record names version twice"},
        {R"({"version": "1"})", "the release record has no file"},
        {"[]", "the feed's release record is not an object"},
    };
    for (const auto& [text, error] : rows) {
        SCOPED_TRACE(text);
        Result<ReleaseRecord> parsed = parse_release_record(text);
        if (error.empty()) {
            EXPECT_TRUE(parsed) << parsed.error().to_string();
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error().to_string(), error);
        }
    }
}

}  // namespace
}  // namespace vantorel
