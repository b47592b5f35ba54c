/*
 * Runs the remote-desktop commands against a scratch folder that plays the machine: shell scripts
 * stand in for systemctl, pkexec and the engine, and each logs its arguments. A test builds a
 * setting from a start address, calls a command, then compares the answer, flattened to text, and
 * the logged runs. The logs are what show that a refused command ran nothing. PATH belongs to the
 * whole process, so the override must be in place before a command is called.
 */
#include "remote/rd_commands.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/remote/program_fixture.hpp"

namespace korvi::remote {
namespace {

namespace fs = std::filesystem;
using korvi::testing::PathOverride;
using korvi::testing::RecordingProgram;
using korvi::testing::TempDir;

constexpr const char* remote_desktop_url = "https://www.korvi.ir/app/remote-desktop?standalone=1";
constexpr const char* lantel_url = "https://www.korvi.ir/app/lantel?standalone=1&sv=1.0.0.12";

// A machine in a folder: stand-ins for systemctl and pkexec on PATH, and the engine's
// three possible places.
class RdCommands : public ::testing::Test {
  protected:
    RdCommands()
        : bin_(scratch_.path() / "bin"),
          path_(bin_.string() + ":/usr/bin:/bin"),
          systemctl_(bin_ / "systemctl", scratch_.path() / "systemctl.log"),
          pkexec_(bin_ / "pkexec", scratch_.path() / "pkexec.log") {}

    // Only the start address differs between tests. None of the three engine files exists until a
    // test writes one.
    RdSetting setting(const char* start_url) const {
        return {start_url,
                {scratch_.path() / "app/engine/korviremotedesktop",
                 scratch_.path() / "opt/korviremotedesktop",
                 scratch_.path() / "usr/korviremotedesktop"}};
    }
    // An engine at the second place that records its runs, then runs `body`.
    RecordingProgram install_engine(const std::string& body = "") {
        // Installing again replaces the script but keeps the log, to which scripts only append, so
        // runs() would also list runs of an earlier engine of the same test.
        return RecordingProgram(engine_path(), scratch_.path() / "engine.log", body);
    }
    fs::path engine_path() const { return scratch_.path() / "opt/korviremotedesktop"; }

    // Members are set up in this order and the ones below build on the scratch path, so it stays
    // first. It is also destroyed last, after PATH has been put back.
    TempDir scratch_;
    fs::path bin_;
    PathOverride path_;
    RecordingProgram systemctl_;
    RecordingProgram pkexec_;
};

// Puts both outcomes into one string, so one comparison checks success and content. A command that
// succeeds without a value reads as `null`.
std::string answer_text(const fw::CommandResult& result) {
    return result ? result->json : "failure: " + result.error();
}

// The engine is installed and the password obeys the rule, so the refusal can come only from the
// build check, which has to act before any program starts.
TEST_F(RdCommands, OtherBuildsAreRefusedAndRunNothing) {
    RecordingProgram engine = install_engine("echo '{\"service\":true}'");
    const auto lantel = setting(lantel_url);
    // The braced list makes all four calls, left to right, before the first answer is compared.
    for (const auto& result : {rd_start(lantel), rd_set_password(lantel, "good password"),
                               rd_new_password(lantel), rd_info(lantel)}) {
        EXPECT_EQ(answer_text(result), "failure: not the remote-desktop app");
    }
    // The build's own commands refuse too: this build is the lantel panel's.
    for (const auto& result : {rd_start_command(), rd_set_password_command("good password"),
                               rd_new_password_command(), rd_info_command()}) {
        EXPECT_EQ(answer_text(result), "failure: not the remote-desktop app");
    }
    EXPECT_TRUE(engine.runs().empty());
    EXPECT_TRUE(systemctl_.runs().empty());
    EXPECT_TRUE(pkexec_.runs().empty());
}

TEST_F(RdCommands, StartRunsTheUserServiceWhateverItsExitStatus) {
    // Overwrites the fixture's systemctl with one that exits with 5 and writes to the same log.
    RecordingProgram failing(bin_ / "systemctl", scratch_.path() / "systemctl.log", "exit 5");
    EXPECT_EQ(answer_text(rd_start(setting(remote_desktop_url))), "null");
    const std::vector<std::vector<std::string>> expected = {
        {"--user", "start", "korvi-remote-desktop.service"}};
    // Read without wait_for_runs, so this relies on rd_start not returning before systemctl has
    // logged its run.
    EXPECT_EQ(failing.runs(), expected);
}

TEST_F(RdCommands, ProgramThatCannotStartAnswersTheSystemError) {
    // Names a folder that is never created, so systemctl is not found. At the end of the test this
    // object puts back the fixture's PATH, and the fixture then puts back the original.
    PathOverride empty_path((scratch_.path() / "empty").string());
    EXPECT_EQ(answer_text(rd_start(setting(remote_desktop_url))),
              "failure: No such file or directory (os error 2)");
    // An engine file that may not be run.
    korvi::testing::write_file(engine_path(), "{}", fs::perms::owner_read);
    // The search accepts the file without looking at its execute bit, and only the start fails.
    // That is a failure, while a missing engine is a normal answer.
    EXPECT_EQ(answer_text(rd_info(setting(remote_desktop_url))),
              "failure: Permission denied (os error 13)");
}

TEST_F(RdCommands, SetPasswordChecksTheRuleThenTheEngineThenRunsPkexec) {
    const auto rd = setting(remote_desktop_url);
    // `short` has 5 characters, under the minimum of 8, and the next one holds a single quote. No
    // engine is installed yet, so `bad password` shows that the rule is checked first.
    EXPECT_EQ(answer_text(rd_set_password(rd, "short")), "failure: bad password");
    EXPECT_EQ(answer_text(rd_set_password(rd, "it's a password")), "failure: bad password");
    EXPECT_EQ(answer_text(rd_set_password(rd, "good password")), "failure: engine not installed");
    EXPECT_TRUE(pkexec_.runs().empty());

    RecordingProgram engine = install_engine();
    RecordingProgram failing_pkexec(bin_ / "pkexec", scratch_.path() / "pkexec.log", "exit 126");
    // Holds shell metacharacters, a backslash and a Persian letter, but neither of the quotes the
    // rule turns down. It can arrive unchanged only if it travels as one argument and not through
    // a shell.
    const std::string password = "p@ss w0rd; $(rm -rf /) `x` -- \\ \u0633";
    EXPECT_EQ(answer_text(rd_set_password(rd, password)), "null");
    const std::vector<std::vector<std::string>> expected = {
        {engine_path().string(), "--password", password}};
    EXPECT_EQ(failing_pkexec.runs(), expected);
    EXPECT_TRUE(engine.runs().empty());  // pkexec (here a stand-in) is what runs the engine

    // The engine would get the password cut short at the NUL: nothing is run.
    EXPECT_EQ(answer_text(rd_set_password(rd, std::string("long enough\0hidden", 18))),
              "failure: Invalid argument (os error 22)");
    // Still only the earlier run. The length 18 (11 characters, the NUL, 6 more) keeps the text
    // after the NUL in the string.
    EXPECT_EQ(failing_pkexec.runs(), expected);
}

TEST_F(RdCommands, NewPasswordRunsTheEngineWithItsSwitch) {
    const auto rd = setting(remote_desktop_url);
    EXPECT_EQ(answer_text(rd_new_password(rd)), "failure: engine not installed");
    // Neither the printed line nor the exit status 1 may show in the answer.
    RecordingProgram engine = install_engine("echo 'new password made'; exit 1");
    EXPECT_EQ(answer_text(rd_new_password(rd)), "null");
    const std::vector<std::vector<std::string>> expected = {{"--korvi-new-password"}};
    EXPECT_EQ(engine.runs(), expected);
}

TEST_F(RdCommands, InfoWithoutEngineSaysNotInstalled) {
    EXPECT_EQ(answer_text(rd_info(setting(remote_desktop_url))), R"({"installed":false})");
}

TEST_F(RdCommands, InfoReadsTheObjectLineOfTheEngineOutput) {
    // Each body is shell text inside a C++ literal, so it is escaped twice: `\\377` reaches printf
    // as an octal escape and comes out as the byte FF. Expected answers have their keys sorted,
    // whatever order the engine used.
    const struct {
        std::string body;
        std::string answer;
    } cases[] = {
        {"echo 'engine 2.1 starting'; echo '{\"service\":true,\"id\":\"482 113 "
         "907\",\"version\":\"2.1\"}'",
         R"({"id":"482 113 907","installed":true,"service":true,"version":"2.1"})"},
        {"echo '{\"service\":false,\"id\":\"482\"}'",
         R"({"id":null,"installed":true,"service":false})"},
        {"echo '{\"id\":\"482\"}'", R"({"id":null,"installed":true})"},
        {"true", R"({"id":null,"installed":true})"},
        {"echo 'garbage {'", R"({"id":null,"installed":true})"},
        // A failure status does not matter once the object was printed.
        {"echo '{\"service\":true,\"id\":\"7\"}'; exit 3",
         R"({"id":"7","installed":true,"service":true})"},
        // Invalid UTF-8 in the output is replaced, not refused.
        {"printf '{\"service\":true,\"id\":\"\\377\"}\\n'",
         "{\"id\":\"\xEF\xBF\xBD\",\"installed\":true,\"service\":true}"},
        // The engine learns its own folder; lots of standard error does not block it.
        {"head -c 1000000 /dev/zero >&2; printf '{\"service\":true,\"id\":\"%s\"}\\n' \"$APPDIR\"",
         ""},
    };
    const auto rd = setting(remote_desktop_url);
    for (const auto& c : cases) {
        install_engine(c.body);
        // An empty answer marks the case whose text depends on the scratch folder: the engine
        // prints APPDIR, which must be the folder holding the engine file.
        const std::string expected = c.answer.empty()
                                         ? R"({"id":")" + engine_path().parent_path().string() +
                                               R"(","installed":true,"service":true})"
                                         : c.answer;
        EXPECT_EQ(answer_text(rd_info(rd)), expected) << c.body;
    }
}

TEST_F(RdCommands, InfoPassesTheSwitchAndNoInput) {
    // `read` succeeds only if a line arrives on standard input. The `stdin` key would be kept in
    // the answer, so the exact match below shows that the input was at its end.
    RecordingProgram engine =
        install_engine("if read line; then echo '{\"stdin\":\"open\"}'; else echo '{}'; fi");
    EXPECT_EQ(answer_text(rd_info(setting(remote_desktop_url))), R"({"id":null,"installed":true})");
    const std::vector<std::vector<std::string>> expected = {{"--korvi-info"}};
    EXPECT_EQ(engine.runs(), expected);
}

}  // namespace
}  // namespace korvi::remote
