# Sourced by the CI scripts: install_missing PACKAGE... installs, with
# apt-get, those of the Debian packages that are not installed yet.
# QUILL_APT_LEAN=1 leaves their recommended packages out (ansible-core
# recommends the whole community collection bundle, a quarter of a gigabyte).
install_missing() {
  local missing="" p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    if [ "${QUILL_APT_LEAN:-}" = 1 ]; then
      apt-get install -y --no-install-recommends $missing
    else
      apt-get install -y $missing
    fi
  fi
}
