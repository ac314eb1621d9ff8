#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr const char *ChildMark = "ZELPA_UNPRIVILEGED_CHILD";
constexpr uid_t Nobody = 65534;
// the copy's id inside a user namespace of its own
constexpr unsigned NamespaceUser = 1000;
// the copy's exit code when it could not become unprivileged
constexpr int NoWayOut = 125;
constexpr int SecondsAllowed = 300;

// Only calls that are safe between fork and exec: raw system calls, no
// memory allocation.
bool writeText(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = ssize_t(std::strlen(text));
    const bool written = ::write(fd, text, size_t(length)) == length;
    ::close(fd);
    return written;
}

void formatMap(char *out, unsigned inside, unsigned outside)
{
    // "inside outside 1"
    char digits[2][12];
    unsigned values[2] = {inside, outside};
    for (int n = 0; n < 2; ++n) {
        char reversed[12];
        int length = 0;
        unsigned v = values[n];
        do {
            reversed[length++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        for (int i = 0; i < length; ++i)
            digits[n][i] = reversed[length - 1 - i];
        digits[n][length] = '\0';
    }
    std::strcpy(out, digits[0]);
    std::strcat(out, " ");
    std::strcat(out, digits[1]);
    std::strcat(out, " 1\n");
}

bool becomeNobody()
{
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, Nobody, Nobody, Nobody) == 0
        && ::syscall(SYS_setresuid, Nobody, Nobody, Nobody) == 0;
}

// In a user namespace of its own the process is an ordinary user, the owner
// of the files it made before; the program it runs next has no capabilities,
// so its files' permission bits hold for it.
bool enterUserNamespace()
{
    const unsigned uid = unsigned(::geteuid());
    const unsigned gid = unsigned(::getegid());
    if (::unshare(CLONE_NEWUSER) != 0)
        return false;
    char map[40];
    formatMap(map, NamespaceUser, uid);
    if (!writeText("/proc/self/uid_map", map))
        return false;
    formatMap(map, NamespaceUser, gid);
    return writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/gid_map", map);
}

[[noreturn]] void giveUp(const char *why)
{
    const char *reason = std::strerror(errno);
    for (const char *part : {"unprivileged: ", why, ": ", reason, "\n"})
        (void)!::write(STDERR_FILENO, part, std::strlen(part));
    ::_exit(NoWayOut);
}

// Copies of the sanitizers' suppression files, which may lie where nobody
// can read them; the options name the copies instead.
QString withReadableFiles(QString options, const QDir &into)
{
    static const QRegularExpression file(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch match = file.match(options);
    if (!match.hasMatch())
        return options;
    const QString copy = into.filePath(QFileInfo(match.captured(1)).fileName());
    QFile::copy(match.captured(1), copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return options.replace(match.capturedStart(1), match.capturedLength(1), copy);
}

bool owned(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

UnprivilegedRun unavailable(const QString &why)
{
    return {UnprivilegedRun::Unavailable, QStringLiteral("no unprivileged run: ") + why};
}

} // namespace

UnprivilegedRun runCurrentTestUnprivileged()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(ChildMark))
        return {};

    // The build folder may lie where nobody can't go (under /root): the
    // copy of the program and its temporary files go to a folder of its own.
    QTemporaryDir home;
    if (!home.isValid())
        return unavailable(QStringLiteral("no temporary folder"));
    const QDir dir(home.path());
    const QString program = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program))
        return unavailable(QStringLiteral("the test program can't be copied"));
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // in a namespace the copy is a user that owns nothing here: it needs
    // the folder open to all
    if (!QFile::setPermissions(program, everyone)
        || !QFile::setPermissions(home.path(), everyone | QFileDevice::WriteGroup | QFileDevice::WriteOther)
        || !owned(home.path()) || !owned(program))
        return unavailable(QStringLiteral("the copy can't be handed to nobody"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildMark), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            environment.insert(key, withReadableFiles(environment.value(key), dir));
    }

    const bool namespaceFirst = qEnvironmentVariable("ZELPA_UNPRIVILEGED") == QLatin1String("namespace");
    QProcess child;
    child.setProgram(program);
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const char *tag = QTest::currentDataTag();
    child.setArguments({tag ? function + QLatin1Char(':') + QString::fromUtf8(tag) : function});
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([namespaceFirst] {
        if (namespaceFirst ? enterUserNamespace() || becomeNobody() : becomeNobody() || enterUserNamespace())
            return;
        giveUp("neither the ids of nobody nor a user namespace could be taken");
    });
    child.start();
    if (!child.waitForFinished(SecondsAllowed * 1000)) {
        child.kill();
        child.waitForFinished();
        return {UnprivilegedRun::Failed, QStringLiteral("the unprivileged run did not end in time")};
    }
    const QString output = QString::fromUtf8(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit)
        return {UnprivilegedRun::Failed, QStringLiteral("the unprivileged run crashed:\n") + output};
    if (child.exitCode() == NoWayOut && output.startsWith(QLatin1String("unprivileged: ")))
        return unavailable(output.trimmed());
    if (child.exitCode() != 0)
        return {UnprivilegedRun::Failed, QStringLiteral("unprivileged:\n") + output};
    static const QRegularExpression skipLine(QStringLiteral("^SKIP   : .*$"),
                                             QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch skip = skipLine.match(output); skip.hasMatch())
        return {UnprivilegedRun::Skipped, QStringLiteral("unprivileged: ") + skip.captured(0)};
    const QString name = function + QLatin1Char('(') + (tag ? QString::fromUtf8(tag) : QString()) + QLatin1Char(')');
    if (!output.contains(QStringLiteral("::") + name))
        return {UnprivilegedRun::Failed, QStringLiteral("the unprivileged run did not run the case:\n") + output};
    qInfo("ran unprivileged: %s", qPrintable(name));
    return {UnprivilegedRun::Passed, output};
}
