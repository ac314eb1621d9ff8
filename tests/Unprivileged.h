#pragma once

#include <QString>
#include <QTest>

// Cases about files without read or write permission mean nothing to root,
// who reads and writes such files all the same. As root, such a case runs
// again in a copy of its test program as the unprivileged user nobody, with
// its temporary files in a folder of that user's, and the copy's result is
// the case's result.
//
// The copy takes the user's identity right after it starts: by setting its
// user and group ids to nobody's, or where that is refused (root without
// the right to change ids, as in some containers), in a user namespace of
// its own where it is an ordinary user owning its files. Setting
// ZELPA_UNPRIVILEGED=namespace tries the namespace first.

struct UnprivilegedRun
{
    enum Outcome {
        RunHere,      // this process is subject to file permissions: run the case here
        Passed,
        Failed,
        Skipped,      // the copy skipped the case
        Unavailable,  // no way to run as an unprivileged user here
    };
    Outcome outcome = RunHere;
    QString report;  // what the copy printed, or why it could not run
};

// Runs the current test function, with the current data tag, as described
// above; RunHere when this process is not root or is the copy itself.
UnprivilegedRun runCurrentTestUnprivileged();

// At the start of a test function (or of the part of it for one data row):
// as root, the case runs unprivileged and the rest of the function is
// skipped here, passing, failing or skipping as the copy did.
#define ZELPA_RUN_UNPRIVILEGED()                                                                             \
    do {                                                                                                     \
        const UnprivilegedRun unprivilegedRun_ = runCurrentTestUnprivileged();                              \
        if (unprivilegedRun_.outcome == UnprivilegedRun::RunHere)                                           \
            break;                                                                                           \
        if (unprivilegedRun_.outcome == UnprivilegedRun::Skipped                                            \
            || unprivilegedRun_.outcome == UnprivilegedRun::Unavailable)                                    \
            QSKIP(qPrintable(unprivilegedRun_.report));                                                      \
        QVERIFY2(unprivilegedRun_.outcome == UnprivilegedRun::Passed, qPrintable(unprivilegedRun_.report)); \
        return;                                                                                              \
    } while (false)
