#pragma once

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

// The environment every GUI test runs in: offscreen unless a display is
// asked for, a private runtime directory, and the German number format.
inline void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // Neither the tester's own settings nor a server of the shell reach a
    // test: the tables are the files unless a test names the server.
    static QTemporaryDir configDir;
    qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    qunsetenv("KALMERO_SERVER");
}

inline void useGermanNumbers()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace testsupport

// Like QTEST_MAIN, with the environment above prepared before the application starts.
#define KALMERO_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        testsupport::prepareEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        testsupport::useGermanNumbers();                                                                               \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
