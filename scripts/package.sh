#!/usr/bin/env bash
# Builds the distributable into build/package/:
#   "Tarvik Kelvane-<version>.zip"   the program folder (program, Tessel.dll, hidapi.dll, skins and
#                                    both sensor-server folders)
#   "Software-<version>.zip"         the installer "Software-<version>.exe", as the update server
#                                    serves it
#   server/q17x/software/            "version", the archive and its signature "Software-<version>.zip.sig",
#                                    laid out as on the update server
# Usage: scripts/package.sh [--no-build] [version]   (default version: the project's; a.b.c.d, each
# part 0 to 65535)
#   --no-build packages what the build folder already holds (the update tests use it).
# TK_BUILD_DIR chooses the build folder (default: build), TK_PACKAGE_DIR the output folder
# (default: <build>/package); TK_UPDATE_HOST and TK_UPDATE_PUBLIC_KEY, when set, are passed to the
# configuration as the update server the packaged program asks and the key its updates are signed with.
# TK_UPDATE_SECRET_KEY signs the archive: a PEM file of an Ed25519 secret key, or its 32-byte seed as
# 64 hex digits. Unset, the build folder's own key pair (made at configure time) signs, which only test
# builds and the staged program accept.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
project_version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
version=${1:-$project_version}
# The four parts of a Windows version resource, each 0 to 65535 without leading zeros: the text the
# program compares, names its files after and checks the signature over.
part='(0|[1-9][0-9]{0,4})'
if ! [[ "$version" =~ ^$part\.$part\.$part\.$part$ ]]; then
  echo "package: version must be four dotted numbers (a.b.c.d), not '$version'" >&2
  exit 2
fi
IFS=. read -r -a parts <<<"$version"
for p in "${parts[@]}"; do
  if [ "$p" -gt 65535 ]; then
    echo "package: version part $p is above 65535" >&2
    exit 2
  fi
done
build=${TK_BUILD_DIR:-build}
title="Tarvik Kelvane"

if [ $build_first -eq 1 ]; then
  bash scripts/setup.sh >/dev/null
  configure=(cmake --preset mingw -B "$build")
  [ -n "${TK_UPDATE_HOST:-}" ] && configure+=("-DTK_UPDATE_HOST=$TK_UPDATE_HOST")
  [ -n "${TK_UPDATE_PUBLIC_KEY:-}" ] && configure+=("-DTK_UPDATE_PUBLIC_KEY=$TK_UPDATE_PUBLIC_KEY")
  "${configure[@]}" >/dev/null
  cmake --build "$build" --target kelvane Tessel hidapi_winapi thermivox_servers tk_skin
fi

bin="$build/bin"
out=$(realpath -m "${TK_PACKAGE_DIR:-$build/package}")
folder="$out/$title"
rm -rf "$folder" "$out/server"
rm -f "$out/$title-"*.zip "$out/Software-"*.zip
mkdir -p "$folder" "$out/server/q17x/software"
cp "$bin/$title.exe" "$bin/Tessel.dll" "$bin/hidapi.dll" "$folder/"
cp -r "$bin/skins" "$bin/HardwareMonitor" "$bin/HardwareMonitorWin7" "$folder/"
for f in "$title.exe" Tessel.dll hidapi.dll skins/theme1 HardwareMonitor/ThermivoxServer.exe \
  HardwareMonitorWin7/ThermivoxServer.exe; do
  [ -e "$folder/$f" ] || { echo "package: $f is missing from the build" >&2; exit 1; }
done

# Zip archives are written by Python's zipfile: present wherever the build runs.
make_zip() { # zip-path base-folder entry...
  python3 - "$@" <<'PY'
import os, sys, zipfile
target, base, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for entry in entries:
        path = os.path.join(base, entry)
        if os.path.isdir(path):
            for top, dirs, files in os.walk(path):
                dirs.sort()
                for name in sorted(files):
                    full = os.path.join(top, name)
                    z.write(full, os.path.relpath(full, base))
        else:
            z.write(path, entry)
PY
}

make_zip "$out/$title-$version.zip" "$out" "$title"

# The secret key as a PEM file, from TK_UPDATE_SECRET_KEY or the build folder.
secret_key=${TK_UPDATE_SECRET_KEY:-}
if [ -z "$secret_key" ]; then
  secret_key="$build/update-key/secret.pem"
  echo "package: TK_UPDATE_SECRET_KEY is unset; signing with the build folder's test key" >&2
fi
if [[ "$secret_key" =~ ^[0-9a-fA-F]{64}$ ]]; then
  pem="$out/.secret.pem"
  trap 'rm -f "$pem"' EXIT
  # PKCS#8 wrapping of a raw Ed25519 seed.
  (umask 077; python3 -c 'import base64, sys
der = bytes.fromhex("302e020100300506032b657004220420" + sys.argv[1])
print("-----BEGIN PRIVATE KEY-----\n%s\n-----END PRIVATE KEY-----" % base64.b64encode(der).decode())' \
    "$secret_key" >"$pem")
  secret_key=$pem
fi
[ -f "$secret_key" ] || { echo "package: no update secret key at '$secret_key'" >&2; exit 1; }

# Writes <archive>.sig: the 64-byte Ed25519 signature over the message the program checks (label,
# kind, the version file's exact bytes, the archive's SHA-512; see app/update/trust/UpdateSignature.h).
sign_archive() { # kind version-file archive
  python3 - "$1" "$2" "$3" "$out/.message" <<'PY'
import hashlib, struct, sys
kind, version_file, archive, message = sys.argv[1:]
version = open(version_file, "rb").read()
digest = hashlib.sha512(open(archive, "rb").read()).digest()
with open(message, "wb") as f:
    f.write(b"Tarvik Kelvane update v1\0" + bytes([int(kind)]) + struct.pack("<I", len(version)) + version + digest)
PY
  openssl pkeyutl -sign -rawin -inkey "$secret_key" -in "$out/.message" -out "$3.sig"
  rm -f "$out/.message"
  [ "$(stat -c %s "$3.sig")" -eq 64 ] || { echo "package: signing $3 failed" >&2; exit 1; }
}

installer="Software-$version.exe"
# The uninstaller deletes exactly what the installer copies: every file, then the emptied folders.
uninstall_list="$out/uninstall-list.nsh"
python3 - "$folder" >"$uninstall_list" <<'PY'
import os, sys
base = sys.argv[1]
files, folders = [], []
for top, dirs, names in os.walk(base):
    rel = os.path.relpath(top, base)
    if rel != ".":
        folders.append(rel)
    files += [os.path.normpath(os.path.join(rel, n)) for n in names]
quote = lambda p: '"$INSTDIR\\' + p.replace("/", "\\").replace("$", "$$") + '"'
for f in sorted(files):
    print("Delete " + quote(f))
for d in sorted(folders, key=lambda p: p.count("/"), reverse=True):
    print("RMDir " + quote(d))
PY
makensis -V2 -DVERSION="$version" -DFILE_VERSION="$version" -DSOURCE="$folder" -DOUTFILE="$out/$installer" \
  -DUNINSTALL_LIST="$uninstall_list" scripts/installer.nsi
make_zip "$out/Software-$version.zip" "$out" "$installer"
rm "$out/$installer" "$uninstall_list"

cp "$out/Software-$version.zip" "$out/server/q17x/software/"
printf '%s\n' "$version" >"$out/server/q17x/software/version"
sign_archive 1 "$out/server/q17x/software/version" "$out/server/q17x/software/Software-$version.zip"
echo "package: $out/$title-$version.zip"
echo "package: $out/Software-$version.zip (holds $installer)"
echo "package: $out/server/ (update server layout, signed)"
