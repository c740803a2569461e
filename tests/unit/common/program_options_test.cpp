// Both programs' command lines: which arguments are options and which parameters, the values
// in both forms, --help and --version wherever they stand, and every refusal on one line of
// standard error with exit code 64, before any option is taken.
#include "common/program_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

namespace script = pc::script;

// What the options of the test program were given, in order.
std::vector<std::string> taken;

std::string_view TakeFlag(std::string_view) {
  taken.push_back("flag");
  return {};
}
std::string_view TakeCount(std::string_view value) {
  if (value != "1" && value != "20") return "wants 1 or 20";
  taken.push_back("count=" + std::string(value));
  return {};
}
std::string_view TakeName(std::string_view value) {
  taken.push_back("name=" + std::string(value));
  return {};
}

const OptionRule kOptions[] = {
    {"--flag", false, &TakeFlag},
    {"--count", true, &TakeCount},
    {"--name", true, &TakeName},
};
const ProgramCommandLine kLine = {
    .program = "PROG",
    .usage = "usage\n",
    .versionLine = "PROG 1.0\n",
    .options = kOptions,
    .optionCount = std::size(kOptions),
};

struct Outcome {
  int code = -1;
  std::string out, err;
  std::vector<std::string> taken, parameters;
};

Outcome Parse(const std::vector<std::string>& arguments) {
  script::Settings settings;
  settings.params = arguments;
  script::Reset(settings);
  taken.clear();
  Outcome o;
  o.code = script::Run([] { AnswerProgramOptions(kLine); });
  o.out = script::StandardOutput();
  o.err = script::StandardError();
  o.taken = taken;
  for (int i = 1; i <= ParameterCount(); ++i) o.parameters.emplace_back(Parameter(i));
  EXPECT_EQ(Parameter(0), "");
  EXPECT_EQ(Parameter(ParameterCount() + 1), "");
  return o;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& a : arguments) shown += " [" + a + "]";
  return shown;
}

TEST(ProgramOptions, RunsTakeTheirOptionsAndKeepTheirParameters) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> taken, parameters;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{"/srv/bbs/quorl"}, {}, {"/srv/bbs/quorl"}},
      {{"a", "b"}, {}, {"a", "b"}},
      // Options anywhere, values after "=" or as the next argument, in command-line order.
      {{"--flag", "a"}, {"flag"}, {"a"}},
      {{"a", "--count=20", "--flag"}, {"count=20", "flag"}, {"a"}},
      {{"--count", "1", "a", "--name", "x y"}, {"count=1", "name=x y"}, {"a"}},
      {{"--name=", "a"}, {"name="}, {"a"}},              // an empty value
      {{"--name=--flag", "a"}, {"name=--flag"}, {"a"}},  // after "=" any value
      {{"--name", "-x"}, {"name=-x"}, {}},               // one dash is no option
      {{"--name=a=b"}, {"name=a=b"}, {}},
      {{"--name", "x", "--name", "y"}, {"name=x", "name=y"}, {}},
      // A lone "--" ends the options and is dropped; only the first.
      {{"--", "--help"}, {}, {"--help"}},
      {{"--"}, {}, {}},
      {{"--", "--"}, {}, {"--"}},
      {{"x", "--", "--bogus"}, {}, {"x", "--bogus"}},
      {{"--flag", "--", "--flag"}, {"flag"}, {"--flag"}},
      // One dash is no option; near misses of -h and -V are parameters.
      {{"-v"}, {}, {"-v"}},
      {{"-"}, {}, {"-"}},
      {{"-help"}, {}, {"-help"}},
      {{"-h", "x"}, {}, {"-h", "x"}},
      {{"x", "-V"}, {}, {"x", "-V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("given" + Shown(c.given));
    Outcome o = Parse(c.given);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.taken, c.taken);
    EXPECT_EQ(o.parameters, c.parameters);
  }
}

TEST(ProgramOptions, HelpAndVersionWhereverTheyStandTakeNothing) {
  struct Case {
    std::vector<std::string> given;
    std::string printed;
  };
  const Case cases[] = {
      {{"--help"}, "usage\n"},
      {{"-h"}, "usage\n"},
      {{"--version"}, "PROG 1.0\n"},
      {{"-V"}, "PROG 1.0\n"},
      {{"--help", "x"}, "usage\n"},
      {{"x", "--version"}, "PROG 1.0\n"},
      {{"--version", "--help"}, "usage\n"},
      {{"--count=1", "--help"}, "usage\n"},
      {{"--bogus", "--help"}, "usage\n"},  // asking for help is never refused
      {{"--count=99", "--version"}, "PROG 1.0\n"},
      {{"--name", "--help"}, "usage\n"},  // an option, not a value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("given" + Shown(c.given));
    Outcome o = Parse(c.given);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, c.printed);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(o.taken.empty());
  }
}

TEST(ProgramOptions, RefusalsAreOneLineOnStandardErrorWithExitCodeTwo) {
  struct Case {
    std::vector<std::string> given;
    std::string said;
  };
  const Case cases[] = {
      {{"--bogus"}, "PROG: unknown option --bogus; see PROG --help\n"},
      {{"a", "--bogus=1"}, "PROG: unknown option --bogus; see PROG --help\n"},
      {{"--HELP"}, "PROG: unknown option --HELP; see PROG --help\n"},
      {{"--count"}, "PROG: --count needs a value; see PROG --help\n"},
      {{"--flag=1"}, "PROG: --flag takes no value; see PROG --help\n"},
      {{"--help=x"}, "PROG: --help takes no value; see PROG --help\n"},
      {{"--version=3"}, "PROG: --version takes no value; see PROG --help\n"},
      // The next argument as a value never begins with "--": the option meant is not swallowed.
      {{"--name", "--flag", "a"},
       "PROG: --name needs a value (one that begins with -- is given as --name=--flag); see PROG "
       "--help\n"},
      {{"a", "--count", "--"},
       "PROG: --count needs a value (one that begins with -- is given as --count=--); see PROG "
       "--help\n"},
      {{"--count=7"}, "PROG: --count 7: wants 1 or 20; see PROG --help\n"},
      {{"--count", ""}, "PROG: --count : wants 1 or 20; see PROG --help\n"},
      // Typed control bytes do not reach the terminal.
      {{"--bo\x1b[2Jgus"}, "PROG: unknown option --bo?[2Jgus; see PROG --help\n"},
      // A refusal anywhere comes before any option is taken.
      {{"--name=x", "--flag", "--bogus"}, "PROG: unknown option --bogus; see PROG --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("given" + Shown(c.given));
    Outcome o = Parse(c.given);
    EXPECT_EQ(o.code, 64);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.said);
    EXPECT_TRUE(o.taken.empty());
  }
  // A long argument is cut, still on one line.
  Outcome o = Parse({"--" + std::string(5000, 'x')});
  EXPECT_EQ(o.code, 64);
  EXPECT_LT(o.err.size(), 300u);
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1);
}

// What a refusal shows of an argument depends on what the terminal takes: 0x80-0x9F are code
// page 437's letters, but controls (0x9B is CSI) in UTF-8 (as U+0080-U+009F) and in any other
// 8-bit set; C0 and DEL are controls everywhere.
TEST(ProgramOptions, RefusalsShowEveryControlOfTheOutputsCharacterSetAsAStandIn) {
  struct Case {
    pc::Charset charset;
    std::string argument, shown;
  } cases[] = {
      {pc::Charset::Utf8,
       "--x\xC2\x9B"
       "2J\xC3\xA9",
       "--x?2J\xC3\xA9"},                                          // U+009B; é kept
      {pc::Charset::Utf8, "--x\xC2\x85\xC2\xA0", "--x?\xC2\xA0"},  // NEL; no-break space
      {pc::Charset::Utf8,
       "--x\x9B"
       "2J\xE9",
       "--x?2J?"},                                                   // bytes no UTF-8
      {pc::Charset::Cp437, "--x\x9B\x82\x1B\x7F", "--x\x9B\x82??"},  // ¢ é kept
      {pc::Charset::Ascii, "--x\x9B\x80\xE9\x07", "--x??\xE9?"},     // Latin-1's é kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    script::Settings settings;
    settings.params = {c.argument};
    settings.outputCharset = c.charset;
    script::Reset(settings);
    EXPECT_EQ(script::Run([] { AnswerProgramOptions(kLine); }), 64);
    EXPECT_EQ(script::StandardError(), "PROG: unknown option " + c.shown + "; see PROG --help\n");
  }
}

// The check runs once every option is taken, with the parameters known; a refusal of it is one
// like any other.
TEST(ProgramOptions, TheCheckSeesAllOptionsAndParameters) {
  static int checks;
  ProgramCommandLine line = kLine;
  line.check = [] {
    ++checks;
    bool flag = std::find(taken.begin(), taken.end(), "flag") != taken.end();
    return flag && ParameterCount() == 0 ? std::string_view("--flag wants a parameter")
                                         : std::string_view();
  };
  struct Case {
    std::vector<std::string> given;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {{"--flag"}, 64, "PROG: --flag wants a parameter; see PROG --help\n"},
      {{"--flag", "a"}, 0, ""},
      {{"a", "--", "--flag"}, 0, ""},
      {{"--count=1"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("given" + Shown(c.given));
    script::Settings settings;
    settings.params = c.given;
    script::Reset(settings);
    taken.clear();
    checks = 0;
    EXPECT_EQ(script::Run([&] { AnswerProgramOptions(line); }), c.code);
    EXPECT_EQ(script::StandardError(), c.said);
    EXPECT_EQ(checks, 1);
  }
  // Asked for help, nothing is taken and nothing checked.
  script::Settings settings;
  settings.params = {"--flag", "--help"};
  script::Reset(settings);
  checks = 0;
  EXPECT_EQ(script::Run([&] { AnswerProgramOptions(line); }), 0);
  EXPECT_EQ(checks, 0);
}

}  // namespace
