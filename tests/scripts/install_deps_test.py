#!/usr/bin/env python3
"""scripts/install-deps.sh on a Debian 12 whose osslsigncode is too old: it
may add bookworm-backports in a file of its own, from the URI of the entry
Debian's archive keyring signs, with that keyring only,
and must leave every existing apt source as it was, Debian's in both
formats and a third party's among them; a second run adds nothing more.
The workflow validator and Inno Setup come from their committed lockfiles,
with no install scripts, each only where it is missing or its lockfile
changed.

  install_deps_test.py SOURCE_DIR OUT_DIR

The scripts run from a copy in OUT_DIR, so that what they install goes
there. The system's /etc/apt and /etc/os-release are replaced, in a mount
namespace of each run's own, by the test's; apt, dpkg, osslsigncode and
npm by stand-ins that answer from those sources and record what they are
asked, so nothing is installed. Needs root, for the namespace; skipped
(77) without."""
import json
import shutil
import subprocess
import unittest

import as_root

SOURCE_DIR, OUT_DIR = as_root.arguments()
DEBIAN = "http://deb.example.org/debian"
THIRD_PARTY = "file:/srv/localrepo"
# A third party's archive whose Release file says it is Debian's, listed
# first: only Debian's archive keyring tells the two apart.
IMPOSTOR = "http://mirror.example.net/debian"
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"
# Each committed lockfile's folder in scripts/, whose packages go into the
# same folder in build/tools.
PINNED = ["validator", "innosetup"]
# Each archive's InRelease as apt keeps it, by its file name there, and
# whether Debian's keyring signs it (the stand-in gpgv reads this mark).
LISTS = {"deb.example.org_debian_dists_bookworm_InRelease": "signed by Debian",
         "mirror.example.net_debian_dists_bookworm_InRelease": "signed by someone else"}

SOURCES = {
    "sources.list":
        f"deb {DEBIAN} bookworm main\n"
        f"deb [trusted=yes] {THIRD_PARTY} bookworm main\n"
        f"deb {IMPOSTOR} bookworm main\n",
    "sources.list.d/debian.sources":
        f"Types: deb\nURIs: {DEBIAN}\nSuites: bookworm bookworm-updates\nComponents: main\n\n"
        f"Types: deb\nURIs: {DEBIAN}-security\nSuites: bookworm-security\nComponents: main\n",
    "sources.list.d/vendor.sources":
        "Types: deb\nURIs: https://vendor.example.com/apt\nSuites: bookworm\nComponents: main\n",
}

# apt-cache as it answers for the sources above: each entry with its
# Release file's fields, and backports once a file of ours names it.
APT_CACHE = r"""#!/bin/bash
etc=$(dirname "$0")/../etc-apt
entry() { printf ' 500 %s %s amd64 Packages\n     release %s\n' "$1" "$2" "$3"; }
policy() {
  echo "Package files:"
  entry __DEBIAN__-security bookworm-security/main v=12,o=Debian,a=oldstable-security,n=bookworm-security,l=Debian-Security,c=main
  entry __THIRD__ bookworm/main a=bookworm,n=bookworm,c=main
  entry __IMPOSTOR__ bookworm/main v=12.11,o=Debian,a=oldstable,n=bookworm,l=Debian,c=main
  entry https://vendor.example.com/apt bookworm/main o=Vendor,a=stable,n=bookworm,l=Vendor,c=main
  entry __DEBIAN__ bookworm/main v=12.11,o=Debian,a=oldstable,n=bookworm,l=Debian,c=main
  if grep -rqs 'bookworm-backports' /etc/apt/sources.list.d/quorvane-backports.list; then
    entry __DEBIAN__ bookworm-backports/main v=12-backports,o=Debian Backports,a=oldstable-backports,n=bookworm-backports,l=Debian Backports,c=main
  fi
}
case "$*" in
  policy) policy ;;
  "policy osslsigncode") echo "osslsigncode:"; echo "  Candidate: 2.5-4" ;;
  *) echo "apt-cache stand-in: $*" >&2; exit 1 ;;
esac
""".replace("__DEBIAN__", DEBIAN).replace("__THIRD__", THIRD_PARTY).replace("__IMPOSTOR__", IMPOSTOR)

STAND_INS = {
    "apt-cache": APT_CACHE,
    # Records the call; an install of osslsigncode makes the stand-in below
    # answer with the version from backports.
    "apt-get": '#!/bin/bash\necho "$*" >>"$(dirname "$0")/../apt-get.log"\n'
               'case " $* " in *" install "*osslsigncode*) touch "$(dirname "$0")/../osslsigncode-2.9";; esac\n',
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    # Verifies what Debian's keyring, and only it, signs.
    "gpgv": f'#!/bin/sh\n[ "$1" = --keyring ] && [ "$2" = {KEYRING} ] && grep -qx "signed by Debian" "$3"\n',
    # Records the call and leaves each lockfile's program where npm would.
    "npm": '#!/bin/bash\necho "$*" >>"$(dirname "$0")/../npm.log"\n'
           'case "$3" in\n'
           '  */validator) mkdir -p "$3/node_modules/.bin"; touch "$3/node_modules/.bin/action-validator" ;;\n'
           '  */innosetup) mkdir -p "$3/node_modules/innosetup/bin"; touch "$3/node_modules/innosetup/bin/ISCC.exe" ;;\n'
           'esac\n',
    "dpkg": '#!/bin/sh\n[ "$1" = --print-foreign-architectures ] && echo i386\n',
    "osslsigncode": '#!/bin/sh\nif [ -e "$(dirname "$0")/../osslsigncode-2.9" ]; then echo "osslsigncode 2.9, using:"; '
                    'else echo "osslsigncode 2.5, using:"; fi\n',
}


def tree(folder):
    """Every file below FOLDER, by its path, with its content."""
    return {str(p.relative_to(folder)): p.read_text() for p in sorted(folder.rglob("*")) if p.is_file()}


class InstallDepsTouchesNoSource(unittest.TestCase):
    def setUp(self):
        self.out = OUT_DIR
        subprocess.run(["rm", "-rf", "--one-file-system", str(self.out)], check=True)
        self.etc = self.out / "etc-apt"
        for name, text in SOURCES.items():
            (self.etc / name).parent.mkdir(parents=True, exist_ok=True)
            (self.etc / name).write_text(text)
        (self.out / "os-release").write_text("ID=debian\nVERSION_CODENAME=bookworm\n")
        self.lists = self.out / "lists"
        self.lists.mkdir()
        for name, text in LISTS.items():
            (self.lists / name).write_text(text + "\n")
        self.tree = self.out / "tree"
        for name in ["scripts/install-deps.sh", "scripts/apt_get.sh",
                     *(f"scripts/{pinned}/{file}" for pinned in PINNED for file in ("package.json", "package-lock.json"))]:
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(SOURCE_DIR / name, self.tree / name)
        stand_ins = self.out / "bin"
        stand_ins.mkdir()
        for name, script in STAND_INS.items():
            (stand_ins / name).write_text(script)
            (stand_ins / name).chmod(0o755)

    def install_deps(self, code=0):
        """One run, in a mount namespace where /etc/apt, /etc/os-release and
        apt's lists are the test's, which must exit with CODE."""
        script = ('set -e; mount --bind "$1" /etc/apt; mount --bind "$2" /etc/os-release; '
                  'mount --bind "$3" /var/lib/apt/lists; PATH="$4:$PATH" exec "$5"')
        run = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "bash", "-c", script, "_",
             str(self.etc), str(self.out / "os-release"), str(self.lists), str(self.out / "bin"),
             str(self.tree / "scripts/install-deps.sh")],
            stdin=subprocess.DEVNULL, capture_output=True, text=True)
        self.assertEqual(run.returncode, code, f"install-deps.sh exited with {run.returncode}, not {code}:\n" +
                         run.stdout + run.stderr)
        return run.stdout + run.stderr

    def test_adds_backports_once_in_its_own_file(self):
        before = tree(self.etc)
        first = self.install_deps()
        after_first = tree(self.etc)
        second = self.install_deps()
        after_second = tree(self.etc)

        for name, text in before.items():
            self.assertEqual(after_first[name], text, f"the first run changed {name}")
        added = {name: text for name, text in after_first.items() if name not in before}
        self.assertEqual(list(added), ["sources.list.d/quorvane-backports.list"], first)
        lines = [l for l in added["sources.list.d/quorvane-backports.list"].splitlines()
                 if not l.startswith("#")]
        self.assertEqual(lines, [f"deb [signed-by={KEYRING}] {DEBIAN} bookworm-backports main"],
                         "the backports line is not Debian's, signed by Debian's keyring")
        self.assertEqual(after_second, after_first, "the second run changed the sources:\n" + second)
        self.assertIn("-t bookworm-backports", (self.out / "apt-get.log").read_text())

        npm = (self.out / "npm.log").read_text().splitlines()
        self.assertEqual(len(npm), len(PINNED), "npm ran again, with the packages in place: " + repr(npm))
        for pinned, call in zip(PINNED, npm):
            words = call.split()
            self.assertEqual(words[:3], ["ci", "--prefix", str(self.tree / "scripts/../build/tools" / pinned)],
                             f"scripts/{pinned} is not installed from its lockfile: " + call)
            self.assertIn("--ignore-scripts", words, "npm may run the packages' install scripts")
            self.assertEqual((self.tree / "build/tools" / pinned / "package-lock.json").read_bytes(),
                             (SOURCE_DIR / "scripts" / pinned / "package-lock.json").read_bytes())

        # A lockfile that changed since is installed from again, alone.
        lockfile = self.tree / "scripts/innosetup/package-lock.json"
        lockfile.write_text(lockfile.read_text() + "\n")
        self.install_deps()
        npm = (self.out / "npm.log").read_text().splitlines()
        self.assertEqual(npm[len(PINNED):], [npm[1]], "npm did not run again for a changed lockfile alone: " +
                         repr(npm))

    def test_no_debian_archive_signed_by_debian_adds_nothing(self):
        # Only entries that say they are Debian's, none signed by Debian.
        for name in LISTS:
            (self.lists / name).write_text("signed by someone else\n")
        before = tree(self.etc)
        said = self.install_deps(code=1)
        self.assertIn("found no Debian bookworm archive signed with", said,
                      "install-deps.sh did not refuse sources with no archive that Debian signs")
        self.assertEqual(tree(self.etc), before, "install-deps.sh added a source that Debian does not sign")

    def test_each_lockfile_pins_every_package_with_its_hash(self):
        for pinned in PINNED:
            lock = json.loads((SOURCE_DIR / "scripts" / pinned / "package-lock.json").read_text())
            packages = {name: p for name, p in lock["packages"].items() if name}
            self.assertTrue(packages, pinned)
            for name, package in packages.items():
                self.assertTrue(package.get("integrity", "").startswith("sha512-"), name + " has no hash")


if __name__ == "__main__":
    as_root.main(__doc__, "needs root, for a mount namespace", needs_mounts=True)
