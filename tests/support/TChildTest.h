#pragma once
// Tests that depend on who runs them. Root reads and writes files whatever their permissions say,
// so a permission test run as root checks nothing; mounting the small full disk (TFullDisk) needs
// root, so a full-disk test run as any other user could not run at all. Instead of skipping, such a
// test runs itself once more in a child process of the same test binary, as the user it needs, and
// takes the child's result as its own:
//
//     if (::geteuid() == 0) {
//         RunCurrentTestAs(TChildUser::Nobody);
//         return;
//     }

enum class TChildUser {
    Nobody,        // the user nobody, without groups (setpriv; needs root)
    NamespaceRoot, // root of a new user namespace with its own mounts (unshare; for any user)
};

// True in the child process that RunCurrentTestAs started.
bool InChildTest();

// Runs the current test alone in a child process as `user`, and fails the current test when the
// child fails. When the child skips, or cannot run as `user` on this system (the launcher is
// missing, the kernel refuses user namespaces, nobody cannot read the test binary), the current
// test skips with the child's reason.
void RunCurrentTestAs(TChildUser user);
