#!/usr/bin/env python3
"""scripts/as_container.sh keeps its promise: under it, a 64-bit and a
32-bit process (as Wine's are) are each refused unshare, setns, mount, and
clone with a new namespace, with EPERM, where the same calls made without
it are refused for other reasons or pass. Each probe is a few machine
instructions, assembled here, that make the calls with no C library, in a
way that no want of a capability refuses first: unshare(0), setns(-1, 0),
mount of nothing, and clone(CLONE_NEWUSER | CLONE_FS). It exits with a bit
for each call that was not refused with EPERM. A check run under it knows
it runs filtered, so that the calls made without it are not tried there.

  as_container_test.py SOURCE_DIR OUT_DIR   (as root)"""
import os
import pathlib
import subprocess
import sys
import unittest

import as_root

SOURCE, OUT = as_root.arguments()
HERE = pathlib.Path(__file__).resolve().parent
# In the order of their bits in a probe's exit code.
CALLS = ("mount", "setns", "unshare", "clone with a new namespace")
# CLONE_NEWUSER | CLONE_FS, which the kernel refuses as invalid, with
# EINVAL, before it asks for any capability; EPERM is the filter's alone.
NEW_NAMESPACE = "0x10000200"
X86_64 = f"""
  .globl _start
_start:
  xor %r12d, %r12d
  mov $165, %eax; xor %edi, %edi; xor %esi, %esi; xor %edx, %edx; xor %r10d, %r10d; xor %r8d, %r8d
  syscall; cmp $-1, %rax; je 1f; or $1, %r12d
1:mov $308, %eax; mov $-1, %edi; xor %esi, %esi
  syscall; cmp $-1, %rax; je 2f; or $2, %r12d
2:mov $272, %eax; xor %edi, %edi
  syscall; cmp $-1, %rax; je 3f; or $4, %r12d
3:mov $56, %eax; mov ${NEW_NAMESPACE}, %edi; xor %esi, %esi; xor %edx, %edx; xor %r10d, %r10d; xor %r8d, %r8d
  syscall; test %rax, %rax; jne 4f
  mov $60, %eax; xor %edi, %edi; syscall
4:cmp $-1, %rax; je 5f; or $8, %r12d
5:mov $60, %eax; mov %r12d, %edi; syscall
"""
I386 = f"""
  .globl _start
_start:
  xor %ebp, %ebp
  mov $21, %eax; xor %ebx, %ebx; xor %ecx, %ecx; xor %edx, %edx; xor %esi, %esi; xor %edi, %edi
  int $0x80; cmp $-1, %eax; je 1f; or $1, %ebp
1:mov $346, %eax; mov $-1, %ebx; xor %ecx, %ecx
  int $0x80; cmp $-1, %eax; je 2f; or $2, %ebp
2:mov $310, %eax; xor %ebx, %ebx
  int $0x80; cmp $-1, %eax; je 3f; or $4, %ebp
3:mov $120, %eax; mov ${NEW_NAMESPACE}, %ebx; xor %ecx, %ecx; xor %edx, %edx; xor %esi, %esi; xor %edi, %edi
  int $0x80; test %eax, %eax; jne 4f
  mov $1, %eax; xor %ebx, %ebx; int $0x80
4:cmp $-1, %eax; je 5f; or $8, %ebp
5:mov $1, %eax; mov %ebp, %ebx; int $0x80
"""
# name: (its source, the assembler's and the linker's options)
PROBES = {"64-bit": (X86_64, ["--64"], ["-m", "elf_x86_64"]), "32-bit": (I386, ["--32"], ["-m", "elf_i386"])}


def not_refused(code):
    return [call for bit, call in enumerate(CALLS) if code & (1 << bit)]


def filtered():
    """Whether this process runs under a seccomp filter already, as in a
    container: then nothing runs without one here."""
    status = pathlib.Path("/proc/self/status").read_text()
    return any(line.split() == ["Seccomp:", "2"] for line in status.splitlines())


class AsContainerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        OUT.mkdir(parents=True, exist_ok=True)
        cls.probes = {}
        for name, (source, assembled, linked) in PROBES.items():
            stem = OUT / f"probe-{name}"
            stem.with_suffix(".s").write_text(source)
            subprocess.run(["as", *assembled, "-o", f"{stem}.o", f"{stem}.s"], check=True)
            subprocess.run(["ld", *linked, "-o", str(stem), f"{stem}.o"], check=True)
            cls.probes[name] = stem

    def test_each_call_is_refused_to_each_architecture(self):
        for name, probe in self.probes.items():
            with self.subTest(name):
                ran = subprocess.run(["bash", str(SOURCE / "scripts/as_container.sh"), str(probe)],
                                     stdin=subprocess.DEVNULL, capture_output=True, text=True)
                self.assertEqual(not_refused(ran.returncode), [],
                                 f"a {name} process under as_container.sh was not refused these: {ran.stderr}")

    def test_a_check_under_it_sees_its_filter(self):
        # What keeps the calls made without the launcher from being made
        # where the suite itself runs as a container does.
        ran = subprocess.run(["bash", str(SOURCE / "scripts/as_container.sh"), sys.executable, "-c",
                              "import as_container_test; print(as_container_test.filtered())"],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             env=dict(os.environ, PYTHONPATH=str(HERE)))
        self.assertEqual(ran.stdout.strip(), "True",
                         "a check under as_container.sh does not see its seccomp filter, and would make "
                         f"the calls that need none in a container: {ran.stdout}{ran.stderr}")

    def test_the_calls_are_not_refused_so_without_it(self):
        if filtered():
            self.skipTest("this process runs under a seccomp filter already")
        for name, probe in self.probes.items():
            with self.subTest(name):
                code = subprocess.run([str(probe)], stdin=subprocess.DEVNULL).returncode
                self.assertEqual(not_refused(code), list(CALLS),
                                 f"a {name} process without as_container.sh was refused with EPERM too: "
                                 "the probe cannot tell the launcher's refusal")


if __name__ == "__main__":
    as_root.main(__doc__, "as_container.sh runs as root, as a container's root")
