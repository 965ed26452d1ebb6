#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and
# tools/ need, when missing: tools/deps.sh [GROUP...]. Without a group it
# installs "build", "test" and "package"; "bench" (minicom) is installed by
# bench/run; "fuzz" (afl++, large) is installed
# by tools/fuzz when it runs. One package a line, so that additions merge.
# tools/check_deps (a test of the suite) fails when the tree starts a program
# or imports a module whose package is not named here.
set -euo pipefail

# Compilers and libraries of the program and its tests.
BUILD=(
  g++
  cmake
  ninja-build
  pkg-config
  libncurses-dev
  libtelnet-dev
  nlohmann-json3-dev
  libgtest-dev
  libsqlite3-dev
)
# Peers and helpers the tests and the benchmarks start.
TEST=(
  python3
  python3-dbfread
  python3-pyte
  tmux
  lrzsz
  socat
  unzip
  zip
  sqlite3
  libtelnet-utils
  iproute2
  libvterm-dev
  inetutils-telnet
  locales
  strace
)
# Peers only the benchmarks start (bench/run installs them).
BENCH=(
  minicom
)
# The manual page, the installation and the Debian package: the package is
# built by dpkg-buildpackage (dpkg-dev, which also wants build-essential)
# over debhelper and checked by lintian; the package tests copy the tree's
# files as git lists them.
PACKAGE=(
  man-db
  groff-base
  dpkg-dev
  build-essential
  debhelper
  lintian
  git
  file
)
# The afl++ fuzzers of tools/fuzz.
FUZZ=(
  afl++
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build test package)
PKGS=()
for g in "${groups[@]}"; do
  case $g in
    build) PKGS+=("${BUILD[@]}") ;;
    test) PKGS+=("${TEST[@]}") ;;
    package) PKGS+=("${PACKAGE[@]}") ;;
    bench) PKGS+=("${BENCH[@]}") ;;
    fuzz) PKGS+=("${FUZZ[@]}") ;;
    *) echo "tools/deps.sh: no group $g (build, test, bench, package, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
