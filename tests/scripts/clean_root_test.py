#!/usr/bin/env python3
"""scripts/clean-root.sh as root on a machine that is not the CI's: it never
deletes through a mount, however the tree is reached, writes no file of
the root through a link, and hands the proxy's credentials to the root in
a file only root may read, never on a command line; it refuses to make
a root at a path with a blank, where debootstrap fails; and its remover,
scripts/remove_tree.sh, says so when it cannot delete a tree.

  clean_root_test.py SOURCE_DIR OUT_DIR

Each case copies the script into a small git tree of its own, with a root
already made (so no debootstrap is needed), and runs it in a mount
namespace of the test's, whose mounts go when the case ends. Needs root;
skipped (77) without."""
import os
import pathlib
import shutil
import subprocess
import unittest

import as_root

SOURCE_DIR, OUT_DIR = as_root.arguments()
SCRIPTS = ["scripts/clean-root.sh", "scripts/apt_get.sh", "scripts/remove_tree.sh"]
# Built from two parts wherever a command line could show it, so that only
# a leak of the setting itself can be found.
TOKEN = ("s3cret", "-token")


def remove(path):
    subprocess.run(["rm", "-rf", "--one-file-system", str(path)], check=True)


def make_tree(tree):
    """A git tree holding the script, and its root, made already."""
    for name in SCRIPTS:
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(SOURCE_DIR / name, tree / name)
    git = ["git", "-C", str(tree), "-c", "user.name=t", "-c", "user.email=t@t"]
    subprocess.run(git[:3] + ["init", "-q"], check=True)
    subprocess.run(git + ["add", "scripts"], check=True)
    subprocess.run(git + ["commit", "-qm", "t"], check=True)
    root = tree / "build/roots/bookworm"
    for folder in ["etc", "proc", "sys", "dev", "usr", "src"]:
        (root / folder).mkdir(parents=True)
    for link in ["bin", "sbin", "lib", "lib64"]:
        if (pathlib.Path("/") / link).is_symlink():
            (root / link).symlink_to("usr/" + link)
    (root / ".quorvane-root").touch()
    return root


def in_namespace(mounts, command, env=None):
    """COMMAND in a mount namespace of its own, after binding each (SOURCE,
    TARGET, read-only) of MOUNTS."""
    script = ""
    for source, target, read_only in mounts:
        script += f'mount --bind "{source}" "{target}"\n'
        if read_only:
            script += f'mount -o remount,bind,ro "{target}"\n'
    script += 'exec "$@"\n'
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "bash", "-ec", script, "_"]
                          + command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=env)


class CleanRootNeverDeletesThroughAMount(unittest.TestCase):
    CASES = [
        # (what, the real tree, the path the script is run through, where
        # its build folder really is, the mount below the root)
        ("a tree reached through a link", "real", "link", None, "src/mounted"),
        ("a tree at a path with a blank", "with blank/tree", "with blank/tree", None, "src/mounted"),
        ("a tree at a path with a backslash", "with\\nbackslash/tree", "with\\nbackslash/tree", None,
         "src/mounted"),
        ("a build folder that is a link", "tree", "tree", "elsewhere", "src/mounted"),
        ("a mount at the clone itself", "tree", "tree", None, "src"),
    ]

    def test_a_mount_in_the_root_stops_it_and_survives(self):
        for what, real, reached, build, mount in self.CASES:
            with self.subTest(what):
                out = OUT_DIR / "mounts"
                remove(out)
                if build:
                    (out / build).mkdir(parents=True)
                    (out / real).mkdir(parents=True)
                    (out / real / "build").symlink_to(out / build)
                root = make_tree(out / real)
                if reached != real:
                    (out / reached).symlink_to(out / real)
                mounted = root / mount
                mounted.mkdir(exist_ok=True)
                outside = out / "outside"
                outside.mkdir()
                (outside / "keep").write_text("not the root's")
                run = in_namespace([(outside, mounted.resolve(), False)],
                                   ["bash", str(out / reached / "scripts/clean-root.sh"), "bookworm", "true"])
                self.assertTrue((outside / "keep").exists(), "the file behind the mount was deleted")
                self.assertNotEqual(run.returncode, 0, "clean-root.sh went on with a mount in the root")
                self.assertIn("still mounted below", run.stderr)
                self.assertIn("clean-root.sh: not deleting", run.stderr,
                              "clean-root.sh went on after its remover refused")


class RemoveTreeSaysWhatItCouldNotDelete(unittest.TestCase):
    def test_a_tree_on_a_read_only_mount_is_reported(self):
        out = OUT_DIR / "read-only"
        remove(out)
        (out / "tree" / "sub").mkdir(parents=True)
        (out / "tree" / "sub" / "file").write_text("kept")
        run = in_namespace([(out, out, True)],
                           ["bash", str(SOURCE_DIR / "scripts/remove_tree.sh"), str(out / "tree")])
        self.assertEqual(run.returncode, 1, "remove_tree.sh did not fail where it could delete "
                         f"nothing: {run.stderr}")
        self.assertIn("could not delete all of", run.stderr, "remove_tree.sh did not say what it kept")


class CleanRootHandsOverTheProxyInAFile(unittest.TestCase):
    def test_the_credentials_reach_the_root_and_no_command_line(self):
        out = OUT_DIR / "proxy"
        remove(out)
        root = make_tree(out / "tree")
        proxy = f"http://user:{TOKEN[0]}{TOKEN[1]}@proxy.invalid:3128"
        # In the root: the setting arrived whole, and no process's command
        # line holds the token (the pattern is written from its two parts).
        check = (f'a={TOKEN[0]} b={TOKEN[1]} && test "$https_proxy" = "http://user:$a$b@proxy.invalid:3128" && '
                 'printf %s%s "$a" "$b" >/tmp/token && '
                 # By what grep prints: a process that ends while it reads
                 # makes its status 2, whatever it found.
                 '{ shown=$(grep -a -l -F -f /tmp/token /proc/[0-9]*/cmdline 2>/dev/null) || true; } && '
                 'echo "$shown" && test -z "$shown" && test ! -e /.quorvane-environment')
        (root / "tmp").mkdir()
        env = dict(os.environ, https_proxy=proxy)
        run = in_namespace([("/usr", root / "usr", True)],
                           ["bash", str(out / "tree/scripts/clean-root.sh"), "bookworm", check], env=env)
        self.assertEqual(run.returncode, 0, "the proxy's setting was lost, or shown on a command line:\n"
                         + run.stdout + run.stderr)
        self.assertFalse((root / ".quorvane-environment").exists(), "the settings' file was left behind")


class CleanRootRefusesARootDebootstrapCannotMake(unittest.TestCase):
    def test_a_new_root_at_a_path_with_a_blank_is_refused_before_debootstrap(self):
        out = OUT_DIR / "unmade"
        remove(out)
        root = make_tree(out / "with blank" / "tree")
        (root / ".quorvane-root").unlink()
        fake = out / "fake"
        fake.mkdir()
        ran = out / "debootstrap ran"
        (fake / "debootstrap").write_text(f'#!/bin/sh\ntouch "{ran}"\nexit 1\n')
        (fake / "debootstrap").chmod(0o755)
        run = in_namespace([], ["bash", str(out / "with blank/tree/scripts/clean-root.sh"), "bookworm", "true"],
                           env=dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}"))
        self.assertFalse(ran.exists(), "debootstrap was run at a path with a blank, where it makes a root "
                         "that does not start")
        self.assertNotEqual(run.returncode, 0, "clean-root.sh went on with a root it cannot make")
        self.assertIn("cannot make a root at a path with a blank", run.stderr)
        self.assertTrue((root / "etc").is_dir(), "clean-root.sh deleted the folder of a root it refused")


class CleanRootWritesOnlyNewFilesInTheRoot(unittest.TestCase):
    HANDED_OVER = [".quorvane-environment", "etc/resolv.conf", "etc/host-ca-certificates.crt"]

    def test_no_link_is_followed_and_the_settings_are_private_from_the_start(self):
        out = OUT_DIR / "links"
        remove(out)
        root = make_tree(out / "tree")
        victims = out / "outside"
        victims.mkdir()
        for index, name in enumerate(self.HANDED_OVER):
            (victims / str(index)).write_text("not the root's")
            (root / name).symlink_to(victims / str(index))
        # The settings' file as it is when the root is entered: an unshare
        # of the test's own takes the place of the real one, and stops there.
        fake = out / "fake"
        fake.mkdir()
        (fake / "unshare").write_text('#!/bin/sh\nstat -c %a "$root/.quorvane-environment" >"$mode"\n')
        (fake / "unshare").chmod(0o755)
        mode = out / "mode"
        env = dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}", root=str(root), mode=str(mode),
                   https_proxy="http://user:secret@proxy.invalid:3128")
        run = subprocess.run(["bash", str(out / "tree/scripts/clean-root.sh"), "bookworm", "true"],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        for index, name in enumerate(self.HANDED_OVER):
            self.assertEqual((victims / str(index)).read_text(), "not the root's",
                             f"clean-root.sh wrote through the link {name} in the root")
        self.assertEqual(mode.read_text().strip(), "600",
                         "the proxy's settings were handed over in a file others may read")


if __name__ == "__main__":
    as_root.main(__doc__, "needs root, for mount namespaces and chroot", needs_mounts=True)
