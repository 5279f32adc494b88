/*
 * Covers the text format of input scripts, from raw text to a list of ScriptCommand values.
 * parseScript() works on text in memory and returns separate errors with line numbers, while
 * loadScript() reads a file and joins its errors into one message. Parsing goes on past a bad line
 * so that all of them are reported, but a single error leaves the script without commands. The
 * tests check both sides: the fields filled in for good lines and the wording for bad ones.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input/script.h"
#include "support/test_world.h"

namespace kw {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptParser, ReadsEveryCommandWithCommentsQuotesAndBlankLines) {
    const char* text =
        "# menu to level\n"
        "\n"
        "waitfor PlayButton 5\n"
        "tap \"Start Level\"   # spaces in a quoted name\n"
        "wait 0.5\n"
        "frames 3\n"
        "hold FIRE\n"
        "release fire\n"
        "press reload\n"
        "stick -1 0.8\n"
        "look 10 -2.5\n"
        "pointer 0.25 0.75\n"
        "click\n"
        "touch down 2 0.1 0.9\n"
        "screenshot out/level.png\n"
        "quit\r\n";
    Script s;
    std::vector<ScriptError> errors;
    ASSERT_TRUE(parseScript(text, s, errors)) << formatScriptErrors("t", errors);
    // Sixteen lines less the comment and the blank one leave 14 commands. This is an ASSERT
    // because the checks below index up to c[13].
    ASSERT_EQ(s.commands.size(), 14u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, Kind::WaitFor);
    EXPECT_EQ(c[0].name, "PlayButton");
    EXPECT_FLOAT_EQ(c[0].seconds, 5.0f);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].name, "Start Level");
    EXPECT_EQ(c[3].count, 3);
    EXPECT_EQ(c[4].kind, Kind::Hold);
    // Written FIRE in the script: control names are matched without regard to case.
    EXPECT_EQ(c[4].control, Control::Fire);
    EXPECT_EQ(c[6].control, Control::Reload);
    EXPECT_EQ(c[7].value, Vec2(-1.0f, 0.8f));
    EXPECT_EQ(c[11].phase, ScriptCommand::Phase::Down);
    // The count field carries the finger number for a touch, and the number of frames for a frames
    // command.
    EXPECT_EQ(c[11].count, 2);
    EXPECT_EQ(c[12].name, "out/level.png");
    EXPECT_EQ(c[13].kind, Kind::Quit);
    // This line ends in \r\n, and the carriage return must not become part of the command.
    EXPECT_EQ(c[13].line, 16);
}

TEST(ScriptParser, EachMalformedLineIsReportedWithItsNumberAndNothingIsKept) {
    struct Case {
        const char* line;
        // A part of the expected message, not the whole of it, so the rest of the wording may
        // change freely.
        const char* says;
    };
    // Number cases include text that a lenient reader would accept: 'nan', and '1.5s', which
    // starts with a valid number but does not end there.
    const Case cases[] = {
        {"jmup", "unknown command 'jmup'"},
        {"press jmup", "no control named 'jmup'"},
        {"press", "'press' is written: press CONTROL"},
        {"hold fire aim", "'hold' is written"},
        {"wait", "'wait' is written: wait SECONDS"},
        {"wait soon", "'soon' is not a number"},
        {"wait -1", "cannot be negative"},
        {"wait nan", "'nan' is not a number"},
        {"wait 1.5s", "'1.5s' is not a number"},
        {"frames 2.5", "not a whole number"},
        {"frames -3", "not a whole number"},
        {"stick 0 2", "run from -1 to 1"},
        {"stick 0", "'stick' is written: stick X Y"},
        {"pointer 1.5 0.5", "run from 0 to 1"},
        {"click now", "'click' is written: click"},
        {"tap", "'tap' is written"},
        {"tap \"Play Button", "quoted name is not closed"},
        {"touch sideways 1 0.5 0.5", "'down', 'move' or 'up'"},
        {"touch down one 0.5 0.5", "not a finger number"},
        {"touch up 1 0.5 -0.1", "run from 0 to 1"},
        {"waitfor", "'waitfor' is written"},
        {"waitfor Menu -2", "cannot be negative"},
        {"screenshot", "'screenshot' is written"},
        {"quit now", "'quit' is written"},
    };
    for (const Case& c : cases) {
        Script s;
        std::vector<ScriptError> errors;
        // The bad line is placed third between good ones. This shows that the blank line is
        // counted, that the good lines add no errors, and that the valid commands around it are
        // dropped as well.
        const std::string text = std::string("wait 1\n\n") + c.line + "\npress fire\n";
        EXPECT_FALSE(parseScript(text, s, errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 3) << c.line;
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << c.line << " -> " << errors[0].message;
        EXPECT_TRUE(s.commands.empty()) << "a malformed script must run nothing: " << c.line;
    }
}

TEST(ScriptParser, AFileWithSeveralBadLinesListsThemAllAsFileLineMessage) {
    test::TempDir dir;
    const auto file = dir / "level.kws";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // loadScript() opens the file.
    std::ofstream(file) << "wait 1\nfly\nhold fire\nstick 3 0\n";
    Script s;
    std::string message;
    EXPECT_FALSE(loadScript(file, s, message));
    EXPECT_EQ(message, file.string() + ":2: unknown command 'fly'\n" + file.string() +
                           ":4: stick values run from -1 to 1");
    EXPECT_TRUE(s.commands.empty());

    EXPECT_FALSE(loadScript(dir / "missing.kws", s, message));
    EXPECT_NE(message.find("cannot be read"), std::string::npos);

    // The length is given because a plain C string would end at the NUL: 7 characters for the
    // first line and 4 for the second make 11.
    std::ofstream(dir / "binary.kws", std::ios::binary) << std::string("wait 1\nw\0t\n", 11);
    EXPECT_FALSE(loadScript(dir / "binary.kws", s, message));
    EXPECT_NE(message.find(":2: the line holds a NUL byte"), std::string::npos) << message;
}

}  // namespace
}  // namespace kw
