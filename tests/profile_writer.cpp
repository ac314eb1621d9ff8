// A second running copy of the program, as far as the profile file goes,
// for tst_profilelock:
//   profile_writer write PROFILE KEY PREFIX COUNT
//       writes KEY=PREFIX<n> for n = 0 .. COUNT-1 into section FILES;
//       exits with 0 when every write succeeded and each value was still
//       there when the next was written: no other copy's write put back an
//       older text
//   profile_writer crash PROFILE
//       takes the profile's lock and dies holding it

#include "card_table/IniReadWrite.h"
#include "platform/ProfileFile.h"

#include <QLockFile>
#include <QString>

#include <csignal>
#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("write") && argc == 6) {
        const QString profile = QString::fromLocal8Bit(argv[2]);
        const QString key = QString::fromLocal8Bit(argv[3]);
        const QString prefix = QString::fromLocal8Bit(argv[4]);
        const int count = QString::fromLocal8Bit(argv[5]).toInt();
        const QString section = QStringLiteral("FILES");
        int failed = 0;
        int lost = 0;
        for (int n = 0; n < count; ++n) {
            if (n > 0 && ReadProfileValue(section, key, QString(), profile) != prefix + QString::number(n - 1))
                ++lost;
            if (WriteProfileValue(section, key, prefix + QString::number(n), profile).toInt() == 0)
                ++failed;
        }
        if (failed > 0 || lost > 0)
            std::fprintf(stderr, "%d of %d writes failed, %d values lost\n", failed, count, lost);
        return failed == 0 && lost == 0 ? 0 : 1;
    }
    if (mode == QLatin1String("crash") && argc == 3) {
        QLockFile lock(profileLockPath(QString::fromLocal8Bit(argv[2])));
        if (!lock.tryLock(0))
            return 1;
        ::kill(::getpid(), SIGKILL);
    }
    std::fprintf(stderr, "usage: profile_writer write PROFILE KEY PREFIX COUNT | crash PROFILE\n");
    return 2;
}
