// The configuration directory of an installation, from where its program lies: under the prefix
// the program is found in, /etc for the system's own prefix, none outside a bindir.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/host.h"

namespace {

TEST(TerminalHost, ConfigurationDirectoryOfTheInstallationAroundTheProgram) {
  struct Case {
    const char* programDirectory;
    const char* bindir;
    const char* sysconfdir;
    const char* expected;  // "" for none
  } cases[] = {
      // The package, the tarball, a prefix of the user's own, and that one moved.
      {"/usr/bin/", "bin", "etc", "/etc/quorl"},
      {"/usr/local/bin/", "bin", "etc", "/usr/local/etc/quorl"},
      {"/home/sysop/quorl/bin/", "bin", "etc", "/home/sysop/quorl/etc/quorl"},
      {"/srv/copy of quorl/bin/", "bin", "etc", "/srv/copy of quorl/etc/quorl"},
      {"/opt/quorl/bin/", "bin", "etc", "/opt/quorl/etc/quorl"},
      // Only /usr itself (and /) keep their configuration in /etc.
      {"/bin/", "bin", "etc", "/etc/quorl"},
      {"/usr/local/usr/bin/", "bin", "etc", "/usr/local/usr/etc/quorl"},
      {"/home/usr/bin/", "bin", "etc", "/home/usr/etc/quorl"},
      // Not in a bindir: a build directory, a copy beside its own QUORL.CFG.
      {"/home/sysop/src/quorl/build/", "bin", "etc", ""},
      {"/home/sysop/cabin/", "bin", "etc", ""},
      {"", "bin", "etc", ""},
      // Other layouts chosen at configure time.
      {"/home/sysop/q/games/bin/", "games/bin", "etc", "/home/sysop/q/etc/quorl"},
      {"/home/sysop/q/bin/", "games/bin", "etc", ""},
      {"/home/sysop/q/bin/", "./bin/", "conf/", "/home/sysop/q/conf/quorl"},
      {"/usr/bin/", "bin", "conf", "/conf/quorl"},
      {"/home/sysop/q/bin/", "bin", "/etc", "/etc/quorl"},  // an absolute one is kept
      {"/home/sysop/q/bin/", "../bin", "etc", ""},
      // A program path given relative to the current directory.
      {"bin/", "bin", "etc", "etc/quorl"},
      {"q/bin/", "bin", "etc", "q/etc/quorl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::term::InstallationConfigurationDirectory(c.programDirectory, c.bindir,
                                                           c.sysconfdir),
              c.expected)
        << c.programDirectory << " " << c.bindir << " " << c.sysconfdir;
  }
}

}  // namespace
