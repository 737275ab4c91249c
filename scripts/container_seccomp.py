#!/usr/bin/env python3
"""Runs COMMAND with the system calls refused that a default Docker or
Podman seccomp profile refuses to a container without CAP_SYS_ADMIN:
making or entering a namespace and mounting (EPERM), and clone3 (ENOSYS,
so that the C library falls back to clone, whose flags can be read). The
filter holds for 32-bit processes too, as Wine's are. Needs python3-seccomp.

  container_seccomp.py COMMAND [ARGUMENTS...]"""
import errno
import os
import sys

import seccomp

# Every CLONE_NEW* flag: cgroup, IPC, mount, network, PID, time, user, UTS.
NEW_NAMESPACE_FLAGS = (0x02000000, 0x08000000, 0x00020000, 0x40000000, 0x20000000, 0x00000080,
                       0x10000000, 0x04000000)
REFUSED = ("unshare", "setns", "mount", "umount2", "pivot_root", "fsopen", "fsmount", "move_mount",
           "open_tree")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    flt = seccomp.SyscallFilter(defaction=seccomp.ALLOW)
    for architecture in (seccomp.Arch.X86, seccomp.Arch.X32):
        flt.add_arch(architecture)
    for call in REFUSED:
        flt.add_rule(seccomp.ERRNO(errno.EPERM), call)
    for flag in NEW_NAMESPACE_FLAGS:
        flt.add_rule(seccomp.ERRNO(errno.EPERM), "clone", seccomp.Arg(0, seccomp.MASKED_EQ, flag, flag))
    flt.add_rule(seccomp.ERRNO(errno.ENOSYS), "clone3")
    flt.load()
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == "__main__":
    main()
