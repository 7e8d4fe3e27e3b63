# Sourced by the CI scripts: install_missing PACKAGE... installs, with
# apt-get, those of the Debian packages that are not installed yet.
install_missing() {
  local missing="" p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y $missing
  fi
}
