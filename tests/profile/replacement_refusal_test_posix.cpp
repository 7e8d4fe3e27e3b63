// The built program, run as an ordinary user, refusing the writes a rename
// could not make faithfully: no lock, no right to write the file, an owner
// or group the new file could not carry, other names of the file, an
// attribute that cannot be copied. A refusal is status 0 with the profile
// and its directory exactly as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/replace/file_replacement.h"
#include "profile/text/physical_lines.h"
#include "support/forwarding_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

// Given as a full path because access and execv do no search of PATH.
constexpr const char* setpriv = "/usr/bin/setpriv";

// Ids no account of the host is expected to use.
constexpr uid_t writer_uid = 47101;
constexpr gid_t writer_gid = 47101;
// Files given to this user are neither the writer's nor root's, so the writer's access to them
// falls to the group or others bits.
constexpr uid_t other_uid = 47102;
constexpr gid_t other_gid = 47102;
constexpr gid_t shared_gid = 47200;  // a group the writer is a member of

// Root is needed twice over: setpriv has to change the user and groups of a child, and the tests
// hand files to foreign owners.
bool can_run_as_another_user() { return geteuid() == 0 && access(setpriv, X_OK) == 0; }

// A macro, because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave the helper and the test would run on.
#define SKIP_UNLESS_USERS_CAN_BE_SWITCHED()                                                  \
  if (!can_run_as_another_user())                                                            \
  GTEST_SKIP() << "needs root and " << setpriv                                               \
               << " to run the program as an ordinary user; run the tests as root to see this"

// The argument vector that runs quill with args as the writer: its own
// group first, the shared group as a supplementary one.
std::vector<std::string> as_writer(const std::vector<std::string>& args) {
  // The list given by --groups replaces the supplementary groups inherited from root, and "--"
  // ends setpriv's own options, so quill's arguments cannot be read as such.
  std::vector<std::string> argv{"setpriv", "--reuid=" + std::to_string(writer_uid),
                                "--regid=" + std::to_string(writer_gid),
                                "--groups=" + std::to_string(shared_gid), "--", QUILL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ProgramRun run_quill_as_writer(const std::vector<std::string>& args) {
  return run_program(setpriv, as_writer(args));
}

// Returns as soon as the child is forked, so a test can run many writers at once or watch one
// while it runs. The caller has to reap the child, as exit_status does.
pid_t start(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    // The pointers lead into the child's own copy of args, which lives until execv replaces the
    // process. The cast serves execv's signature, which takes pointers to non-const characters.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A first argument that begins with a slash is itself the program to run, as when QUILL_BINARY
    // is passed as an absolute path. Otherwise, as with the bare "setpriv" from as_writer, the
    // program is setpriv and the argument is just its name.
    execv(argv[0][0] == '/' ? argv[0] : setpriv, argv.data());
    // _exit skips the exit handlers and stream buffers copied from the test process, which exit
    // would run and flush a second time. 127 lies outside the 0 and 1 the tests accept, so a
    // failed start shows.
    _exit(127);
  }
  return pid;
}

// Blocks until the child ends. A child ended by a signal gives -1, which no check can mistake for
// a refusal (0) or a completed write (1).
int exit_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Follows symbolic links. If stat fails, the failure is recorded and the zeroed structure is
// returned, so the calling test carries on with defined values.
struct stat status_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// The closing line break matters: it stands before the first added line, so a search for
// "\r\nkey0=v0\r\n" can match even directly after this text.
const std::string profile_text = "[S]\r\nfirst=1\r\n";

TEST(ReplacementRefusals, WritersThatCannotTakeTheLockAllRefuseAndLoseNothing) {
  SKIP_UNLESS_USERS_CAN_BE_SWITCHED();
  struct Case {
    const char* name;
    mode_t directory_mode;  // the directory belongs to root; the writer is "other"
    bool writes_go_ahead;
  };
  // Mode 0333 would still let the writer create and rename names here. What it denies is opening
  // the directory for reading, and the lock is a flock on a descriptor opened that way.
  const Case cases[] = {
      {"search and write, but no read: no lock", 0333, false},
      {"read, search and write: locked", 0777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Set with chmod because the modes given at creation are cut by the umask, while chmod applies
    // the bits in full.
    ASSERT_EQ(chmod(dir.path().c_str(), c.directory_mode), 0);
    std::string path = dir.file("shared.ini");
    write_file(path, profile_text);
    // The writer owns the file in both cases, so a refusal in the first one cannot come from
    // rights on the file itself.
    ASSERT_EQ(chown(path.c_str(), writer_uid, writer_gid), 0);
    std::vector<pid_t> writers;
    // All forty are started before the first is waited for, so that they compete. Each has its own
    // key and value: writer 7 writes key7=v7, and a lost update can be traced to its writer.
    for (int i = 0; i < 40; ++i)
      writers.push_back(start(as_writer({"write", path, "S", std::string("key").append(std::to_string(i)),
                                         std::string("v").append(std::to_string(i))})));
    int succeeded = 0;
    std::string text;
    std::vector<int> statuses;
    // Every writer is reaped before the file is read, so text is the final state and no write is
    // still under way.
    for (pid_t pid : writers) statuses.push_back(exit_status(pid));
    text = read_file(path);
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(statuses[i] == 0 || statuses[i] == 1) << "writer " << i << ": " << statuses[i];
      // A refused writer promised nothing; just those that reported success must find their line
      // in the file.
      if (statuses[i] != 1) continue;
      ++succeeded;
      // The line breaks on both sides demand a whole line, so a key joined to the line before it
      // or a value cut short or run on does not count as written.
      std::string line = "\r\nkey" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
      EXPECT_NE(text.find(line), std::string::npos) << "key" << i << " reported written but lost";
    }
    if (c.writes_go_ahead) {
      EXPECT_EQ(succeeded, 40);
    } else {
      // Going ahead without the lock would risk two writers reading the same old text, the later
      // rename then dropping the earlier one's key. So not one of the forty may report success.
      EXPECT_EQ(succeeded, 0);
      EXPECT_EQ(text, profile_text);
    }
    EXPECT_EQ(text.substr(0, profile_text.size()), profile_text);
    // The exact list of names also shows that no temporary file was left behind.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shared.ini"});
  }
}

TEST(ReplacementRefusals, RightsOwnersAndGroupsAreThoseTheFileHad) {
  SKIP_UNLESS_USERS_CAN_BE_SWITCHED();
  struct Case {
    const char* name;
    mode_t directory_mode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    int status;  // 0: refused, the file as it was
  };
  // The directory is open to everyone, so a rename over the file would succeed in each case, even
  // over a read-only one; the refusals must come from the program's own checks. Mode 0666 lets the
  // writer change the bytes, yet a new file would belong to 47101 and an ordinary user cannot give
  // it to 47102. An owner may, however, move a file to a group it is a member of, so 47200 can be
  // carried over.
  const Case cases[] = {
      {"the writer's own read-only file", 0777, writer_uid, writer_gid, 0444, 0},
      {"another user's file the writer may only read", 0777, other_uid, other_gid, 0644, 0},
      {"another user's file shared with the writer's group", 0777, other_uid, shared_gid, 0664,
       0},
      {"another user's file anyone may write", 0777, other_uid, other_gid, 0666, 0},
      {"the writer's own file", 0777, writer_uid, writer_gid, 0640, 1},
      {"the writer's own file in another of its groups", 0777, writer_uid, shared_gid, 0660, 1},
      {"the writer's own file with the set-group bit", 0777, writer_uid, shared_gid, 02660, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), c.directory_mode), 0);
    std::string path = dir.file("p.ini");
    write_file(path, profile_text);
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    // The mode is set after the owner, because chown may clear set-id bits such as the one in
    // 02660.
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // Both commands run on the same file in turn, so clean_up starts from what write left, and
    // owner, group and mode have to survive two replacements.
    for (const char* command : {"write", "clean_up"}) {
      SCOPED_TRACE(command);
      std::vector<std::string> args{command, path};
      if (std::string(command) == "write") args.insert(args.end(), {"S", "second", "2"});
      ProgramRun run = run_quill_as_writer(args);
      EXPECT_EQ(run.status, c.status);
      struct stat st = status_of(path);
      EXPECT_EQ(st.st_uid, c.owner);
      EXPECT_EQ(st.st_gid, c.group);
      // The mask 07777 takes in the set-id and sticky bits as well as the permissions; with 0777
      // the loss of the set-group bit in 02660 would go unseen.
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
    }
    // One expected text serves after both commands: clean_up has nothing to change in it, though
    // it still reports 1 where replacement is allowed.
    std::string expected = c.status == 1 ? "[S]\r\nfirst=1\r\nsecond=2\r\n" : profile_text;
    EXPECT_EQ(read_file(path), expected);
  }
}

// The replacement called directly names its reason for what it leaves.
TEST(ReplacementRefusals, TheReplacementNamesItsReason) {
  using profile::Reason;
  using profile::WhenMissing;
  struct Case {
    const char* name;
    // A plain function pointer suffices, since the lambdas below capture nothing.
    std::string (*make)(const TempDir& dir);  // returns the path to replace
    WhenMissing when_missing;
    Reason reason;
    // The host's error that goes with the reason: none where a rule led to the outcome, another
    // value where a call to the host failed.
    platform::HostError error;
  };
  // Several situations come in pairs that differ in when_missing alone. A missing directory is
  // nothing to do under leave, but an io_error with not_found under create, because there a file
  // was really wanted.
  const Case cases[] = {
      {"a file with another name",
       [](const TempDir& dir) {
         write_file(dir.file("p.ini"), profile_text);
         // Both names now lead to one file. A rename over p.ini would leave q.ini with the old
         // content, separating the two.
         link(dir.file("p.ini").c_str(), dir.file("q.ini").c_str());
         return dir.file("p.ini");
       },
       WhenMissing::create, Reason::other_links, platform::HostError::none},
      {"a FIFO",
       [](const TempDir& dir) {
         // No process opens the other end of this FIFO, so an ordinary blocking open for reading
         // would wait forever; its type has to be found out without one.
         mkfifo(dir.file("p.ini").c_str(), 0644);
         return dir.file("p.ini");
       },
       WhenMissing::create, Reason::not_a_file, platform::HostError::none},
      {"a directory", [](const TempDir& dir) { return dir.path() + "/."; }, WhenMissing::create,
       Reason::not_a_file, platform::HostError::none},
      {"a missing file not to be created", [](const TempDir& dir) { return dir.file("p.ini"); },
       WhenMissing::leave, Reason::nothing_to_do, platform::HostError::none},
      {"a missing directory, nothing to create",
       [](const TempDir& dir) { return dir.file("none/p.ini"); }, WhenMissing::leave,
       Reason::nothing_to_do, platform::HostError::none},
      {"a missing directory to create in",
       [](const TempDir& dir) { return dir.file("none/p.ini"); }, WhenMissing::create,
       Reason::io_error, platform::HostError::not_found},
      {"a link into a missing directory",
       [](const TempDir& dir) {
         // The target is relative to the directory that holds the link. Even with create, the link
         // is neither replaced by a file nor is the missing directory made.
         symlink("nowhere/p.ini", dir.file("p.ini").c_str());
         return dir.file("p.ini");
       },
       WhenMissing::create, Reason::not_a_file, platform::HostError::none},
      {"a link to a missing file",
       [](const TempDir& dir) {
         // Under create the dangling link is refused; q.ini is not brought into being through it.
         symlink("q.ini", dir.file("p.ini").c_str());
         return dir.file("p.ini");
       },
       WhenMissing::create, Reason::not_a_file, platform::HostError::none},
      {"a link to a missing file, nothing to create",
       [](const TempDir& dir) {
         symlink("q.ini", dir.file("p.ini").c_str());
         return dir.file("p.ini");
       },
       WhenMissing::leave, Reason::nothing_to_do, platform::HostError::none},
      {"a loop of links",
       [](const TempDir& dir) {
         // The two links lead to each other, so the path never resolves. That is a failure of the
         // host's lookup rather than a missing file, hence io_error and not nothing_to_do.
         symlink("q.ini", dir.file("p.ini").c_str());
         symlink("p.ini", dir.file("q.ini").c_str());
         return dir.file("p.ini");
       },
       WhenMissing::create, Reason::io_error, platform::HostError::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = c.make(dir);
    // Taken after make has set the scene, so the later comparison shows what replace_file alone
    // added or removed.
    std::vector<std::string> names = names_in(dir.path());
    bool wrote = false;
    profile::Outcome outcome = profile::replace_file(
        platform::host_file_system(), path, c.when_missing,
        [&](profile::ByteSource*, platform::TextOutput& out) {
          // Records that the edit was called. In each of these cases the decision has to fall
          // before any new content is asked for.
          wrote = true;
          out.write_raw("[S]\r\n");
          return true;
        });
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(names_in(dir.path()), names);
  }
}

TEST(ReplacementRefusals, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  SKIP_UNLESS_USERS_CAN_BE_SWITCHED();
  TempDir dir;
  // The writer needs search permission here to reach shared and home beneath it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("shared").c_str(), 01777), 0);
  // The umask may have cut the mode given to mkdir; chmod makes the directory writable by everyone
  // and sticky, as a shared temporary directory is.
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
  ASSERT_EQ(mkdir(dir.file("home").c_str(), 0755), 0);
  // Target and target directory belong to the writer in both cases, so the owner of the link is
  // the one thing that can decide the result.
  ASSERT_EQ(chown(dir.file("home").c_str(), writer_uid, writer_gid), 0);
  std::string own = dir.file("home/own.ini");
  write_file(own, profile_text);
  ASSERT_EQ(chown(own.c_str(), writer_uid, writer_gid), 0);
  struct Case {
    const char* name;
    uid_t link_owner;
    int status;
  };
  const Case cases[] = {
      {"another user's link", other_uid, 0},
      {"the writer's own link", writer_uid, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string link_path = dir.file("shared/app.ini");
    // Fails without harm in the first round, when there is no link yet; later it clears the way
    // for symlink, which does not replace an existing name.
    unlink(link_path.c_str());
    ASSERT_EQ(symlink(own.c_str(), link_path.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away own.ini instead.
    ASSERT_EQ(lchown(link_path.c_str(), c.link_owner, c.link_owner), 0);
    write_file(own, profile_text);
    EXPECT_EQ(run_quill_as_writer({"write", link_path, "S", "second", "2"}).status, c.status);
    EXPECT_EQ(read_file(own), c.status == 1 ? "[S]\r\nfirst=1\r\nsecond=2\r\n" : profile_text);
  }
}

// Needs no second user: the rule holds whoever runs the program, root included.
TEST(ReplacementRefusals, AFileWithOtherNamesIsLeftAsItIs) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string other = dir.file("other-name.ini");
  write_file(path, profile_text);
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  EXPECT_EQ(run_quill({"write", path, "S", "second", "2"}).status, 0);
  // Goes in through the other name, since the link count belongs to the file and either name must
  // lead to a refusal.
  EXPECT_EQ(run_quill({"delete", other, "S", "first"}).status, 0);
  EXPECT_EQ(run_quill({"clean_up", path}).status, 0);
  EXPECT_EQ(read_file(path), profile_text);
  EXPECT_EQ(read_file(other), profile_text);
  // Equal text would not be enough, as two separate files could hold it; the same inode shows that
  // the names still share one file.
  EXPECT_EQ(status_of(path).st_ino, status_of(other).st_ino);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"other-name.ini", "p.ini"}));
}

// An access list in the host's stored form: the owner may read and write,
// user 1234 may read and write, the owning group and others may read.
std::string access_list() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  // The kernel takes the entries in this order of tags, and a list that names a user must also
  // have a mask. In perm, 6 is read and write and 4 is read.
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},  // the owner
                           {0x02, 6, 1234},        // one named user
                           {0x04, 4, 0xFFFFFFFF},  // the owning group
                           {0x10, 6, 0xFFFFFFFF},  // the mask
                           {0x20, 4, 0xFFFFFFFF}};  // others
  // Four bytes of version come first, then five entries of 2 + 2 + 4 = 8 bytes without padding: 44
  // bytes in all.
  std::string blob(4, '\0');
  std::uint32_t version = 2;
  std::memcpy(blob.data(), &version, 4);
  for (const Entry& e : entries) blob.append(reinterpret_cast<const char*>(&e), sizeof e);
  return blob;
}

// A failed read gives a text beginning "(none: ", so a missing attribute differs from one with an
// empty value. A value over 256 bytes also counts as failed.
std::string attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none: " + std::string(std::strerror(errno)) + ")"
               : std::string(value, static_cast<std::size_t>(n));
}

TEST(ReplacementRefusals, ExtendedAttributesAndTheAccessListAreKept) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, profile_text);
  if (setxattr(path.c_str(), "user.colour", "blue", 4, 0) != 0)
    GTEST_SKIP() << "the test directory's file system keeps no user attributes: "
                 << std::strerror(errno);
  // An attribute of length zero is still an attribute: the new file must have it too, not merely
  // lack a value.
  ASSERT_EQ(setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
  std::string acl = access_list();
  // A file system without access lists turns off that part of the test alone; the user attributes
  // are still checked.
  bool has_acl = setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  for (const char* command : {"write", "clean_up"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{command, path};
    if (std::string(command) == "write") args.insert(args.end(), {"S", "second", "2"});
    ASSERT_EQ(run_quill(args).status, 1);
    EXPECT_EQ(attribute(path, "user.colour"), "blue");
    EXPECT_EQ(attribute(path, "user.empty"), "");
    if (has_acl) {
      EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl);
      // Owner 6, mask 6 and others 4 make 0664, although the owning group's own entry is just 4.
      EXPECT_EQ(status_of(path).st_mode & 0777, 0664u);  // the mask shows as the group bits
    }
  }
  EXPECT_EQ(read_file(path), "[S]\r\nfirst=1\r\nsecond=2\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  // Skipping comes last, so the checks above have already run and any failure among them still
  // counts.
  if (!has_acl) GTEST_SKIP() << "access lists untested: the file system keeps none";
}

TEST(ReplacementRefusals, ADirectorysDefaultAccessListIsNotAddedToAFileWithoutOne) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, profile_text);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // Here the list goes on the directory as its default, which the kernel hands to files created
  // inside. A replacement file made there would begin with an access list the old file did not
  // have.
  std::string acl = access_list();
  if (setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the test directory's file system keeps no access lists: "
                 << std::strerror(errno);
  ASSERT_EQ(run_quill({"write", path, "S", "second", "2"}).status, 1);
  // With no buffer and size 0 the call asks just for the length; -1 means the attribute is absent.
  EXPECT_EQ(getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), -1);
  EXPECT_EQ(status_of(path).st_mode & 07777, 0644u);
  EXPECT_EQ(read_file(path), "[S]\r\nfirst=1\r\nsecond=2\r\n");
}

TEST(ReplacementRefusals, AnAttributeTheUserCannotSetRefusesTheWrite) {
  SKIP_UNLESS_USERS_CAN_BE_SWITCHED();
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  std::string path = dir.file("p.ini");
  write_file(path, profile_text);
  // The writer owns the file and may change the directory, so the attribute is the one obstacle
  // left.
  ASSERT_EQ(chown(path.c_str(), writer_uid, writer_gid), 0);
  // Attributes of the security namespace are set only with privilege.
  if (setxattr(path.c_str(), "security.quill-test", "label", 5, 0) != 0)
    GTEST_SKIP() << "the file system takes no security attribute here: " << std::strerror(errno);
  EXPECT_EQ(run_quill_as_writer({"write", path, "S", "second", "2"}).status, 0);
  EXPECT_EQ(read_file(path), profile_text);
  EXPECT_EQ(attribute(path, "security.quill-test"), "label");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

// The first of paths that can be run, or empty.
std::string program_in(std::initializer_list<const char*> paths) {
  // The order of the paths decides when several exist. An empty result tells the caller to skip
  // its test.
  for (const char* path : paths)
    if (access(path, X_OK) == 0) return path;
  return {};
}

TEST(ReplacementRefusals, ACapabilityIsKept) {
  std::string setcap = program_in({"/usr/sbin/setcap", "/sbin/setcap", "/usr/bin/setcap"});
  if (setcap.empty()) GTEST_SKIP() << "no setcap on this host";
  TempDir dir;
  std::string path = dir.file("cap.ini");
  write_file(path, profile_text);
  // Comes after the content is written, because Linux drops a file's capability when the file is
  // written to. A replacement meets the same rule: the new file keeps the attribute only if
  // nothing written later strips it.
  ProgramRun set = run_program(setcap, {"setcap", "cap_net_raw+ep", path});
  if (set.status != 0)
    GTEST_SKIP() << "the host gives this file no capability (needs privilege): " << set.err;
  const char* name = "security.capability";
  std::vector<char> value(256);
  ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
  ASSERT_GT(size, 0);
  // Built with an explicit length because the value is binary and may hold zero bytes, at which a
  // plain C string would end.
  std::string capability(value.data(), static_cast<std::size_t>(size));
  for (const char* command : {"write", "clean_up"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{command, path};
    if (std::string(command) == "write") args.insert(args.end(), {"S", "second", "2"});
    ASSERT_EQ(run_quill(args).status, 1);
    EXPECT_EQ(attribute(path, name), capability);
  }
  EXPECT_EQ(read_file(path), "[S]\r\nfirst=1\r\nsecond=2\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"cap.ini"});
}

// A host that drops an attribute on the way: the attributes read back
// differ, and the write is refused.
class AttributesDropped final : public ForwardingFileSystem {
 public:
  platform::HostError copy_extended_attributes(const platform::FileHandle&,
                                               const platform::FileHandle&) override {
    // Success is reported though nothing was copied, so no error code gives the loss away; it
    // shows only when the attributes are compared.
    return platform::HostError::none;
  }
};

TEST(ReplacementRefusals, AnAttributeTheNewFileLacksRefusesTheWrite) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, profile_text);
  if (setxattr(path.c_str(), "user.colour", "blue", 4, 0) != 0)
    GTEST_SKIP() << "the test directory's file system keeps no user attributes: "
                 << std::strerror(errno);
  AttributesDropped fs;
  profile::Outcome outcome = profile::replace_file(
      fs, path, profile::WhenMissing::leave,
      [&](profile::ByteSource* old, platform::TextOutput& out) {
        // The edit is a complete and successful one, the old lines plus one more, so the refusal
        // cannot be put down to the callback.
        profile::PhysicalLines lines(fs);
        lines.open(*old);
        lines.copy_rest(out);
        out.write_raw("second=2\r\n");
        return true;
      });
  EXPECT_EQ(outcome.reason, profile::Reason::attribute_not_copied);
  EXPECT_EQ(read_file(path), profile_text);
  EXPECT_EQ(attribute(path, "user.colour"), "blue");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

// Sets a flag of chattr on a directory and takes it off again at scope end.
class DirectoryFlag {
 public:
  DirectoryFlag(std::string chattr, std::string directory, const char* flag)
      : chattr_(std::move(chattr)), directory_(std::move(directory)), flag_(flag) {
    set_ = run_program(chattr_, {"chattr", std::string("+") + flag_, directory_}).status == 0;
  }
  // Takes the flag off only if the constructor managed to set it.
  ~DirectoryFlag() {
    if (set_) run_program(chattr_, {"chattr", std::string("-") + flag_, directory_});
  }
  // A copy would clear the flag at its own end, while the original still counted on it.
  DirectoryFlag(const DirectoryFlag&) = delete;
  DirectoryFlag& operator=(const DirectoryFlag&) = delete;
  bool set() const { return set_; }

 private:
  std::string chattr_;
  std::string directory_;
  std::string flag_;
  bool set_ = false;
};

TEST(ReplacementRefusals, ADirectoryWhoseNamesCannotChangeIsRefusedWithoutLitter) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may make a directory append-only";
  std::string chattr = program_in({"/usr/bin/chattr", "/bin/chattr", "/sbin/chattr"});
  if (chattr.empty()) GTEST_SKIP() << "no chattr on this host";
  // With "a" names can be added to the directory but not renamed or removed, so a temporary file
  // made there could be neither moved into place nor cleared away. With "i" no name can be added
  // either.
  for (const char* flag : {"a", "i"}) {
    SCOPED_TRACE(std::string("chattr +") + flag);
    TempDir dir;
    std::string path = dir.file("p.ini");
    write_file(path, profile_text);
    // Declared after dir and therefore destroyed before it: the flag has to be off by the time the
    // directory is removed. The profile is written earlier because "i" would prevent its creation.
    DirectoryFlag locked(chattr, dir.path(), flag);
    if (!locked.set()) GTEST_SKIP() << "the test directory's file system takes no such flag";
    const std::vector<std::vector<std::string>> commands{
        {"write", path, "S", "second", "2"},
        {"delete", path, "S", "first"},
        {"clean_up", path},
        {"write", dir.file("new.ini"), "S", "k", "v"},
    };
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(args[0] + " " + args[1]);
      EXPECT_EQ(run_quill(args).status, 0);
      EXPECT_EQ(read_file(path), profile_text);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
    }
    // The edit agrees to go ahead without writing anything; what is checked is the reason, which
    // the status 0 of the program does not tell.
    profile::Outcome outcome = profile::replace_file(
        platform::host_file_system(), path, profile::WhenMissing::leave,
        [](profile::ByteSource*, platform::TextOutput&) { return true; });
    EXPECT_EQ(outcome.reason, profile::Reason::directory_not_changeable);
  }
}

TEST(ReplacementRefusals, TheLockTakenIsThatOfTheDirectoryTheLinkLeadsTo) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("links").c_str(), 0755), 0);
  std::string target = dir.file("real/app.ini");
  write_file(target, profile_text);
  ASSERT_EQ(symlink("../real/app.ini", dir.file("links/app.ini").c_str()), 0);
  // Another writer of the real file holds its directory's lock.
  int held = open(dir.file("real").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // flock belongs to the open file description, so the program, which opens the directory for
  // itself, has to wait. O_CLOEXEC closes the child's inherited copy at execv; otherwise the child
  // would itself keep the lock alive after close(held).
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t pid = start({QUILL_BINARY, "write", dir.file("links/app.ini"), "S", "second", "2"});
  // Ample time for so small a write to finish, had it locked the links directory or nothing at
  // all.
  usleep(300000);
  int status = 0;
  // With WNOHANG a result of 0 means the child is still running.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the write did not wait for the lock";
  EXPECT_EQ(read_file(target), profile_text);
  // Closing the last descriptor releases the lock, and the waiting write can then finish with
  // status 1.
  close(held);
  EXPECT_EQ(exit_status(pid), 1);
  EXPECT_EQ(read_file(target), "[S]\r\nfirst=1\r\nsecond=2\r\n");
}

}  // namespace
}  // namespace quill::test
