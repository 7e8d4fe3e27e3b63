/*
 * Builds made-up configuration texts from a seeded random generator. realistic_profiles seeds one
 * generator and asks realistic_profile for the texts, family by family. That function draws the
 * line end and other file-wide choices, looks the family up in families(), lets its function
 * append lines to a Maker, and takes the text out. They share the generator, and a draw moves it
 * on, so adding, removing or reordering draws changes what follows for the same seed.
 */
#include "support/realistic_profiles.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

namespace quill::test {

namespace {

// Collects the lines of one profile, with the line end it was given.
class Maker {
 public:
  // Keeps a reference to the caller's generator, which must outlive the Maker and is moved on by
  // its draws.
  Maker(std::mt19937& random, std::string end) : random_(random), end_(std::move(end)) {}

  // Draws 0 to 99 and compares: chance(30) holds for 0 to 29, chance(0) never and chance(100)
  // always.
  bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  // Both ends can come out, and low must not exceed high. The standard leaves open how a
  // distribution turns generator output into numbers, so one seed may give other texts with
  // another standard library.
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // The list must not be empty, as number(0, -1) has no valid range. The view returned outlives
  // the list because the callers pass string literals; a view of a temporary string would dangle.
  std::string_view pick(std::initializer_list<std::string_view> from) {
    return *(from.begin() + number(0, static_cast<int>(from.size()) - 1));
  }

  void line(std::string_view text) {
    text_ += text;
    text_ += end_;
  }
  // A line, kept in one file of several.
  void maybe(int percent, std::string_view text) {
    // The draw is made whether or not the line is kept, so a dropped line does not shift the draws
    // after it.
    if (chance(percent)) line(text);
  }
  void blank() { line(""); }

  // key, the delimiter in one of the spacings such files use, and value.
  void setting(std::string_view indent, std::string_view key, std::string_view value,
               std::string_view spacing) {
    // spacing carries the delimiter itself: a tab, "browseable", "no" and " = " give a tab and
    // then "browseable = no".
    std::string text(indent);
    text += key;
    text += spacing;
    text += value;
    line(text);
  }

  // Hands the text over by moving it, so the Maker is to be used no further.
  std::string take(bool open_last_line) {
    // Cuts two bytes for CR LF and one for LF or CR. The size test keeps the unsigned subtraction
    // from wrapping when no line was added.
    if (open_last_line && text_.size() >= end_.size()) text_.resize(text_.size() - end_.size());
    return std::move(text_);
  }

 private:
  std::mt19937& random_;
  std::string end_;
  std::string text_;
};

// Settings share one indentation, while headers and comments start at the left margin. Some
// comments hold an equals sign, so a reader that looks for the delimiter before the comment sign
// would find settings that are not there.
void samba(Maker& m) {
  std::string_view in = m.pick({"   ", "\t", "", "  "});
  m.line("#");
  m.line("# Sample configuration file for the file server; see the manual page");
  m.line("# for every option. Lines begun by \"#\" or \";\" are comments.");
  m.line("#");
  m.line("#------------------------------ server -------------------------------");
  m.blank();
  m.line("[global]");
  m.blank();
  m.line("## naming ##");
  m.blank();
  m.line("# the group of machines this one joins");
  m.setting(in, "workgroup", m.pick({"WORKGROUP", "OFFICE", "HOME"}), " = ");
  m.setting(in, "server string", "%h server", " = ");
  m.line(";   wins server = w.x.y.z");
  m.maybe(50, "## logs ##");
  m.setting(in, "log file", "/var/log/files/log.%m", " = ");
  m.setting(in, "max log size", std::to_string(m.number(1, 9) * 1000), " = ");
  m.setting(in, "logging", "file", " = ");
  m.maybe(60, "# what runs when the server fails");
  m.setting(in, "panic action", "/usr/share/files/panic-action %d", " = ");
  m.blank();
  m.line("## who may log in ##");
  m.setting(in, "server role", "standalone server", " = ");
  m.setting(in, "obey pam restrictions", m.pick({"yes", "no"}), " = ");
  m.line("# failed logins of unknown users: with map to guest = bad user they");
  m.line("# become guests");
  m.setting(in, "map to guest", "bad user", " = ");
  m.line(";   usershare max shares = 100");
  m.setting(in, "usershare allow guests", "yes", " = ");
  m.blank();
  m.line("#------------------------------ shares -------------------------------");
  m.blank();
  m.line("[homes]");
  m.setting(in, "comment", "Home Directories", " = ");
  m.setting(in, "browseable", "no", " = ");
  m.line("# home folders are shared read-only here; say no below");
  m.line("# to let their owners write to them");
  m.setting(in, "read only", "yes", " = ");
  m.line("# new files are private to their owner; to give");
  m.line("# new files group=rw rights, make the mask below 0775");
  m.setting(in, "create mask", "0700", " = ");
  m.line("# the same for folders: for folders with");
  m.line("# group=rw rights use 0775");
  m.setting(in, "directory mask", "0700", " = ");
  m.line("# anyone who reaches the server may open a home share; the");
  m.line("# line below, taken back, keeps each home share");
  m.line("# to its \"owner\" alone");
  m.line(";   valid users = %S");
  m.blank();
  m.line("[printers]");
  m.setting(in, "comment", "All Printers", " = ");
  m.setting(in, "path", "/var/spool/files", " = ");
  m.setting(in, "printable", "yes", " = ");
  m.line("# printing needs a user with admin rights=yes");
  m.setting(in, "guest ok", "no", " = ");
  int shares = m.number(0, 3);
  for (int i = 0; i < shares; ++i) {
    m.blank();
    std::string name = "share" + std::to_string(i);
    m.line("[" + name + "]");
    m.setting(in, "comment", "Files of team " + std::to_string(i), " = ");
    m.setting(in, "path", "/srv/" + name, " = ");
    m.setting(in, "writable", m.pick({"yes", "no"}), " = ");
    m.maybe(50, "# only members of the group; force group=staff below");
    m.setting(in, "valid users", "@staff", " = ");
    // An empty value: the spacing is " =" without the second blank, so the line ends right at the
    // delimiter.
    if (m.chance(30)) m.setting(in, "hosts allow", "", " =");
  }
}

// The spacing differs from line to line, so lines are written out whole instead of through
// setting(). Values can be followed by a comment on the same line, and header names stand with and
// without blanks inside the brackets.
void openssl(Maker& m) {
  m.line("#");
  m.line("# Settings of the certificate commands: requests, signing.");
  m.line("# Each command reads the section named for it.");
  m.line("#");
  m.blank();
  m.line("# Other files may be read in from here:");
  m.line("# .include filename");
  m.blank();
  m.line("# HOME is set here so that the lines below that use it");
  m.line("# work when the environment lacks it.");
  // HOME and openssl_conf stand before the first header, so they belong to no named section.
  m.line("HOME\t\t\t= .");
  m.blank();
  m.line("# the section read when the library starts");
  m.line("openssl_conf = openssl_init");
  m.blank();
  m.line("[ new_oids ]");
  m.line("# more names of object identifiers, as in");
  m.line("# testoid1=1.2.3.4");
  m.line("tsa_policy1 = 1.2.3.4.1");
  m.line("tsa_policy2 = 1.2.3.4.5.6");
  m.blank();
  m.line("[openssl_init]");
  m.line("providers = provider_sect");
  m.blank();
  m.line("[provider_sect]");
  m.line("default = default_sect");
  m.line("# legacy = legacy_sect");
  m.blank();
  m.line("[default_sect]");
  m.line("# activate = 1");
  m.blank();
  m.line("####################################################################");
  m.line("[ ca ]");
  m.line("default_ca\t= CA_default\t\t# The default ca section");
  m.blank();
  m.line("[ CA_default ]");
  m.line("dir\t\t= ./demoCA\t\t# Where everything is kept");
  m.line("certs\t\t= $dir/certs\t\t# Where the issued certs are kept");
  m.line("database\t= $dir/index.txt\t# database index file.");
  m.line("#unique_subject\t= no\t\t\t# no: one subject may have several");
  m.line("default_days\t= " + std::to_string(m.number(1, 4) * 365) + "\t\t\t# how long to certify for");
  // The view from pick() is made a std::string first, since a string literal and a string_view
  // cannot be joined with +.
  m.line("default_md\t= " + std::string(m.pick({"default", "sha256"})) + "\t\t# use public key default MD");
  m.line("policy\t\t= policy_match");
  m.blank();
  m.line("[ policy_match ]");
  m.line("countryName\t\t= match");
  m.line("stateOrProvinceName\t= match");
  m.line("commonName\t\t= supplied");
  m.line("emailAddress\t\t= optional");
  m.blank();
  m.line("[ req ]");
  m.line("default_bits\t\t= " + std::string(m.pick({"2048", "3072", "4096"})));
  m.line("distinguished_name\t= req_distinguished_name");
  m.line("x509_extensions\t= v3_ca\t# what a self-signed certificate gets");
  m.line("# input_password = secret");
  m.line("string_mask = utf8only");
  m.blank();
  m.line("[ req_distinguished_name ]");
  m.line("countryName\t\t\t= Country Name (2 letter code)");
  m.line("countryName_default\t\t= " + std::string(m.pick({"AU", "DE", "FR"})));
  m.line("countryName_min\t\t\t= 2");
  m.line("0.organizationName\t\t= Organization Name (eg, company)");
  m.line("0.organizationName_default\t= Example Traders Ltd");
  m.line("# a second organisation name is possible, rarely wanted");
  m.line("#1.organizationName\t\t= Second Organization Name (eg, company)");
  m.line("commonName\t\t\t= Common Name (e.g. server FQDN or YOUR name)");
  m.line("commonName_max\t\t\t= 64");
  m.blank();
  m.line("[ v3_ca ]");
  m.line("subjectKeyIdentifier=hash");
  m.line("authorityKeyIdentifier=keyid:always,issuer");
  m.line("basicConstraints = critical,CA:true");
  m.line("# keyUsage = cRLSign, keyCertSign");
  // The reference @alt_names and the section it points to are written in the same branch, so
  // neither appears without the other.
  if (m.chance(50)) {
    m.line("subjectAltName = @alt_names");
    m.blank();
    m.line("[ alt_names ]");
    int names = m.number(1, 4);
    // Counts from 1 and includes the upper bound: names = 3 gives DNS.1 = host1.example.org up to
    // DNS.3.
    for (int i = 1; i <= names; ++i)
      m.line("DNS." + std::to_string(i) + " = host" + std::to_string(i) + ".example.org");
    m.maybe(50, "IP.1 = 192.0.2.1");
  }
}

// One service name is drawn first and used throughout, so the description, paths, user and alias
// agree within a file.
void systemd(Maker& m) {
  std::string_view service = m.pick({"orderd", "syncer", "backupd"});
  m.line("[Unit]");
  m.line("Description=" + std::string(service) + " daemon");
  m.maybe(70, "Documentation=man:" + std::string(service) + "(8)");
  m.line("After=network-online.target");
  m.maybe(60, "Wants=network-online.target");
  m.maybe(40, "ConditionPathExists=!/etc/" + std::string(service) + "/disabled");
  m.blank();
  m.line("[Service]");
  m.line("Type=" + std::string(m.pick({"simple", "notify", "forking"})));
  m.maybe(50, "EnvironmentFile=-/etc/default/" + std::string(service));
  m.line("Environment=\"LANG=C.UTF-8\"");
  m.maybe(60, "Environment=\"MODE=production\" \"WORKERS=4\"");
  m.maybe(50, "ExecStartPre=-/bin/mkdir -p /run/" + std::string(service));
  if (m.chance(40)) {
    // An empty value resets the list; the command goes on over lines.
    m.line("ExecStart=");
    // The text gets a single backslash right before its line end; with CR LF it stands before the
    // CR.
    m.line("ExecStart=/usr/sbin/" + std::string(service) + " --config /etc/" +
           std::string(service) + ".conf \\");
    m.line("\t--verbose \\");
    m.line("\t--foreground");
  } else {
    m.line("ExecStart=/usr/sbin/" + std::string(service) + " $OPTIONS");
  }
  m.line("ExecReload=/bin/kill -HUP $MAINPID");
  m.line("# Restart=always would restart it on a clean exit too");
  m.line("Restart=on-failure");
  m.maybe(50, "RestartSec=5s");
  m.maybe(40, "User=" + std::string(service));
  m.maybe(30, "NoNewPrivileges=yes");
  m.blank();
  m.line("[Install]");
  m.line("WantedBy=multi-user.target");
  m.maybe(30, "Alias=" + std::string(service) + "-alias.service");
  // These sections reuse key names: Type is in [Service] too, and Name and Exec occur in both
  // desktop sections, so a key is told apart by its section.
  if (m.chance(40)) {
    // A desktop entry beside the unit, with localised names.
    m.blank();
    m.line("[Desktop Entry]");
    m.line("Type=Application");
    m.line("Name=Order Desk");
    m.line("Name[de]=Bestelltisch");
    m.line("Comment=Keeps orders");
    m.line("Exec=orderdesk %U");
    m.line("Categories=Office;Finance;");
    m.line("Actions=new-window;");
    m.blank();
    m.line("[Desktop Action new-window]");
    m.line("Name=New Window");
    m.line("Exec=orderdesk --new-window");
  }
}

// Several keys have nothing after the delimiter and carry their values on the lines below. The
// indentation in deep ties those lines to the key; without it they would read as keys of their
// own.
void python_packaging(Maker& m) {
  std::string_view deep = m.pick({"    ", "  ", "\t"});
  std::string package = std::string(m.pick({"orderdesk", "tidyini", "fastq"}));
  if (m.chance(50)) {
    m.line("[metadata]");
    m.line("name = " + package);
    m.line("version = attr: " + package + ".__version__");
    m.line("description = A small library");
    m.line("long_description = file: README.md");
    m.line("long_description_content_type = text/markdown");
    m.line("classifiers =");
    m.line(std::string(deep) + "Programming Language :: Python :: 3");
    m.line(std::string(deep) + "License :: OSI Approved :: MIT License");
    m.blank();
    m.line("[options]");
    m.line("packages = find:");
    m.line("python_requires = >=3.8");
    m.line("install_requires =");
    m.line(std::string(deep) + "requests>=2.25");
    m.line(std::string(deep) + "click");
    // The semicolon is part of the value here, followed by a condition on the version; it does not
    // begin a comment.
    m.maybe(50, std::string(deep) + "tomli; python_version<\"3.11\"");
    m.blank();
    m.line("[options.entry_points]");
    m.line("console_scripts =");
    // A continuation line with a delimiter in it: for tidyini it reads "tidyini =
    // tidyini.cli:main", and the indentation alone shows that it belongs to console_scripts.
    m.line(std::string(deep) + package + " = " + package + ".cli:main");
    m.blank();
  }
  m.line("[tox]");
  m.line("envlist = py38, py39, py310, lint");
  m.maybe(50, "isolated_build = true");
  m.blank();
  m.line("[testenv]");
  m.line("description = run the unit tests");
  m.line("deps =");
  m.line(std::string(deep) + "pytest>=7");
  m.line(std::string(deep) + "pytest-cov");
  m.line("setenv =");
  m.line(std::string(deep) + "PYTHONHASHSEED = 0");
  m.line("commands = pytest {posargs:tests}");
  m.blank();
  m.line("[testenv:lint]");
  m.line("skip_install = true");
  m.line("deps =");
  m.line(std::string(deep) + "flake8");
  m.line("commands = flake8 src tests");
  m.blank();
  m.line("[flake8]");
  m.line("max-line-length = " + std::string(m.pick({"88", "100", "120"})));
  m.line("extend-ignore = E203, W503");
  m.line("# per-file-ignores = __init__.py:F401");
  m.blank();
  m.line("[tool:pytest]");
  m.line("addopts = -ra -q");
  m.line("testpaths =");
  m.line(std::string(deep) + "tests");
  m.blank();
  m.line("[coverage:run]");
  m.line("branch = True");
  m.line("source = " + package);
}

// Makes two shapes of file: about a quarter are short and have no header, the rest are long with
// several sections.
void php_like(Maker& m) {
  if (m.chance(25)) {
    // A module's file: no header at all.
    m.line("; configuration for the " + std::string(m.pick({"opcache", "xdebug", "apcu"})) +
           " module");
    m.line("; priority=" + std::to_string(m.number(10, 30)));
    m.line("zend_extension=opcache.so");
    m.maybe(60, "opcache.enable=1");
    m.maybe(60, "opcache.memory_consumption = 128");
    m.maybe(40, ";opcache.max_accelerated_files=10000");
    return;
  }
  m.line("[PHP]");
  m.blank();
  m.line(";;;;;;;;;;;;;;;;;;;");
  m.line("; About this file ;");
  m.line(";;;;;;;;;;;;;;;;;;;");
  m.line("; One setting per line, name = value; a line begun by a semicolon");
  m.line("; is a comment, and blank lines are passed over.");
  m.blank();
  m.line("engine = On");
  m.line("short_open_tag = Off");
  m.line("precision = 14");
  m.line("output_buffering = 4096");
  m.line(";output_handler =");
  m.line("zlib.output_compression = Off");
  m.line("implicit_flush = Off");
  m.line("unserialize_callback_func =");
  m.line("serialize_precision = -1");
  m.line(";open_basedir =");
  m.line("disable_functions =");
  m.line("disable_classes =");
  m.line("max_execution_time = 30");
  m.line("memory_limit = " + std::string(m.pick({"128M", "256M", "-1"})));
  m.line("error_reporting = E_ALL & ~E_DEPRECATED & ~E_STRICT");
  m.line("display_errors = " + std::string(m.pick({"Off", "On", "STDOUT"})));
  m.line("variables_order = \"GPCS\"");
  m.line("request_order = \"GP\"");
  m.line("include_path = \".:/usr/share/php\"");
  m.line("doc_root =");
  m.line("user_dir =");
  // extension stands here commented out, then once or twice active, so its lines form a list and a
  // later one does not replace an earlier one.
  m.line(";extension=bz2");
  m.line("extension=curl");
  m.maybe(50, "extension=mbstring");
  m.blank();
  m.line("[CLI Server]");
  m.line("cli_server.color = On");
  m.blank();
  m.line("[Date]");
  m.line(";date.timezone =");
  m.maybe(50, "date.timezone = Europe/Berlin");
  m.blank();
  m.line("[mail function]");
  m.line("SMTP = localhost");
  m.line("smtp_port = 25");
  m.line(";sendmail_path =");
  m.line("mail.add_x_header = Off");
  m.blank();
  m.line("[Session]");
  m.line("session.save_handler = files");
  m.line("session.use_strict_mode = 0");
  m.line("session.name = PHPSESSID");
  m.line("session.cookie_path = /");
  m.line("session.cookie_domain =");
  m.line("session.serialize_handler = php");
  m.line("user_agent=\"PHP\"");
}

void tool_configs(Maker& m) {
  // The four styles are equally likely, and default stands for 3 alone.
  switch (m.number(0, 3)) {
    case 0:  // a version control tool's configuration
      m.line("[user]");
      m.line("\tname = Ada Example");
      m.line("\temail = ada@example.org");
      m.line("[core]");
      m.line("\teditor = vim");
      m.line("\tautocrlf = input");
      m.line("[alias]");
      m.line("\tco = checkout");
      m.line("\tlg = log --graph --oneline --decorate");
      m.line("[remote \"origin\"]");
      m.line("\turl = https://example.org/repo.git");
      m.line("\tfetch = +refs/heads/*:refs/remotes/origin/*");
      m.line("[branch \"main\"]");
      m.line("\tremote = origin");
      m.line("\tmerge = refs/heads/main");
      // The header and the line after it are drawn apart. In about 24 of 100 such files rebase is
      // written without the header and so falls under [branch "main"].
      m.maybe(40, "[extensions]");
      m.maybe(40, "rebase =");
      break;
    case 1:  // a database client and server
      m.line("# The options of the client programs and the server.");
      m.line("[client]");
      m.line("port\t\t= 3306");
      m.line("socket\t\t= /run/db/db.sock");
      m.blank();
      m.line("[mysqld]");
      m.line("user\t\t= db");
      m.line("pid-file\t= /run/db/db.pid");
      m.line("skip-external-locking");
      m.line("bind-address\t\t= 127.0.0.1");
      m.line("key_buffer_size\t\t= 16M");
      m.line("# max_connections        = 151");
      m.line("!includedir /etc/db/conf.d/");
      break;
    case 2:  // an editor's settings, with a section per file pattern
      m.line("# top-most settings file");
      m.line("root = true");
      m.blank();
      m.line("[*]");
      m.line("indent_style = space");
      m.line("indent_size = " + std::string(m.pick({"2", "4"})));
      m.line("end_of_line = lf");
      m.line("insert_final_newline = true");
      m.blank();
      m.line("[*.{js,py}]");
      m.line("charset = utf-8");
      m.blank();
      m.line("[Makefile]");
      m.line("indent_style = tab");
      break;
    default:  // device quirks, a section name given twice
      m.line("# shipped with the package: local changes go in a file of their own");
      // Declared without braces around it, which compiles because default is the last label: a
      // case added below would jump over the initialisation.
      const int models = m.number(2, 4);
      for (int i = 0; i < models; ++i) {
        m.blank();
        // The third section reuses the name of the first: 4 models give the headers 0, 1, 0 and 3,
        // while 2 models give no repeat.
        m.line(i == 2 ? "[Touchpad Model 0]" : "[Touchpad Model " + std::to_string(i) + "]");
        m.line("MatchUdevType=touchpad");
        m.line("MatchName=*Pad " + std::to_string(i) + "*");
        m.line("MatchDMIModalias=dmi:*svnVendor:pnModel" + std::to_string(i) + ":*");
        m.line("AttrSizeHint=" + std::to_string(90 + i) + "x60");
        // Gives the repeated section a key that the first one of that name lacks.
        if (i == 2) m.line("AttrPressureRange=12:8");
      }
  }
}

// Some values here hold structure: an inline table with its own equals signs, and a list that runs
// over several lines until a lone closing bracket.
void toml_like(Maker& m) {
  m.line("[package]");
  m.line("name = \"order-desk\"");
  m.line("version = \"0." + std::to_string(m.number(1, 9)) + ".0\"");
  m.line("edition = \"2021\"");
  m.line("authors = [\"Ada Example <ada@example.org>\"]");
  m.line("# keep this in step with the documentation");
  m.line("description = \"Keeps orders\"");
  m.blank();
  m.line("[dependencies]");
  m.line("serde = { version = \"1.0\", features = [\"derive\"] }");
  m.line("log = \"0.4\"");
  m.maybe(50, "\"quoted-name\" = \"1\"");
  m.blank();
  if (m.chance(60)) {
    m.line("[workspace]");
    m.line("members = [");
    m.line("    \"crates/core\",");
    m.line("    \"crates/cli\",");
    m.line("]");
    m.blank();
  }
  // The header is the same in each round, so with 3 bins a reader that joins sections by name
  // would see name and path three times.
  int bins = m.number(1, 3);
  for (int i = 0; i < bins; ++i) {
    m.line("[[bin]]");
    m.line("name = \"tool" + std::to_string(i) + "\"");
    m.line("path = \"src/bin/tool" + std::to_string(i) + ".rs\"");
    m.blank();
  }
  m.line("[profile.release]");
  m.line("lto = true");
  m.line("codegen-units = 1");
}

using Family = std::function<void(Maker&)>;

// Built on the first call, so it is ready even for a static initialiser elsewhere. The map sorts
// its keys, giving openssl, php, python, samba, systemd, toml, tools whatever the order of the
// entries below. A new family shifts the texts of those that sort after it.
const std::map<std::string, Family>& families() {
  static const std::map<std::string, Family> all = {
      {"samba", samba},       {"openssl", openssl},   {"systemd", systemd},
      {"python", python_packaging}, {"php", php_like}, {"tools", tool_configs},
      {"toml", toml_like}};
  return all;
}

}  // namespace

const std::vector<std::string>& realistic_families() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, family] : families()) out.push_back(name);
    return out;
  }();
  return names;
}

// The file-wide choices are drawn before the family's lines. An unknown family makes at() throw
// std::out_of_range, by which time the generator has already moved on.
std::string realistic_profile(const std::string& family, std::mt19937& random) {
  // Mostly LF, then CR LF; now and then lines that end in CR alone, a
  // byte-order mark and a last line without a line end.
  std::uniform_int_distribution<int> percent(0, 99);
  int kind = percent(random);
  // 0 to 59 gives LF, 60 to 84 CR LF and 85 to 99 CR, so 60, 25 and 15 in 100.
  std::string end = kind < 60 ? "\n" : kind < 85 ? "\r\n" : "\r";
  bool mark = percent(random) < 5;
  bool open_last_line = percent(random) < 10;
  Maker maker(random, end);
  families().at(family)(maker);
  std::string text = maker.take(open_last_line);
  // The mark goes in front of the finished text, so the family functions need not know of it. Its
  // three bytes are U+FEFF in UTF-8.
  return mark ? "\xEF\xBB\xBF" + text : text;
}

// A text depends on those made before it, so its name alone is not enough to remake it: seed and
// per_family must match too. The number in the name counts within the family from 0: per_family =
// 2 gives "openssl 0", "openssl 1", "php 0" and so on, 14 in all. Zero or less gives an empty
// vector.
std::vector<RealisticProfile> realistic_profiles(int per_family, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<RealisticProfile> all;
  for (const std::string& family : realistic_families())
    for (int i = 0; i < per_family; ++i)
      all.push_back({family + " " + std::to_string(i), realistic_profile(family, random)});
  return all;
}

}  // namespace quill::test
