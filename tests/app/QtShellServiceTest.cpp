// The shell of a real run over a host-mapped file system: which host folder
// it asks the desktop to show for a Windows path. The URLs are recorded
// instead of handed to the desktop, so nothing is launched.
#include "app/QtShellService.h"
#include "platform/HostWinFs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class QtShellServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        const QDir root(m_tmp.path());
        for (const char* folder : {"C/Data/Reports", "share/docs", "outside"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
        QFile file(Host("C/Data/a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        HostMapping mapping;
        mapping.drives['C' - 'A'] = {DRIVE_FIXED, Host("C"), {}};
        mapping.drives['N' - 'A'] = {DRIVE_REMOTE, {}, QStringLiteral("\\\\srv\\share")};
        mapping.shares.push_back({QStringLiteral("\\\\srv\\share"), Host("share")});
        m_fs = std::make_unique<HostWinFs>(mapping);
        m_shell = std::make_unique<QtShellService>(*m_fs, [this](const QUrl& url) { m_urls << url; });
    }
    QString Host(const char* relative) const { return m_tmp.path() + u'/' + QString::fromUtf8(relative); }
    // The host folders asked for, as local paths.
    QStringList Opened() const
    {
        QStringList out;
        for (const QUrl& u : m_urls) {
            EXPECT_TRUE(u.isLocalFile()) << u.toString().toStdString();
            out << u.toLocalFile();
        }
        return out;
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<HostWinFs> m_fs;
    QList<QUrl> m_urls;
    std::unique_ptr<QtShellService> m_shell;
};

TEST_F(QtShellServiceTest, OpensTheMappedHostFolderOrNothing)
{
    const struct {
        const char* what;
        bool select; // ShowInFolder, else OpenFolder
        const char* path;
        const char* opened; // relative host folder; null: nothing
    } rows[] = {
        {"folder", false, "C:\\Data\\Reports", "C/Data/Reports"},
        {"folder spelled in another case", false, "c:\\DATA\\reports", "C/Data/Reports"},
        {"drive", false, "C:\\", "C"},
        {"share", false, "\\\\srv\\share\\docs", "share/docs"},
        {"file: its folder", true, "C:\\Data\\a.txt", "C/Data"},
        {"gone folder: its parent", true, "C:\\Data\\Gone", "C/Data"},
        {"gone folder in a gone folder", true, "C:\\Gone\\Deeper", nullptr},
        {"a file is no folder to open", false, "C:\\Data\\a.txt", nullptr},
        {"no such drive", false, "Q:\\Data", nullptr},
        {"mapped network drive: its share", false, "N:\\docs", "share/docs"},
        {"unknown share", false, "\\\\other\\share", nullptr},
        {"not above the drive", false, "C:\\..\\..\\outside", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_urls.clear();
        const QString path = QString::fromLatin1(row.path);
        if (row.select)
            m_shell->ShowInFolder(path);
        else
            m_shell->OpenFolder(path);
        if (row.opened) {
            ASSERT_EQ(Opened().size(), 1);
            EXPECT_EQ(QDir::cleanPath(Opened()[0]), QDir::cleanPath(Host(row.opened)));
        } else {
            EXPECT_TRUE(m_urls.isEmpty()) << m_urls.value(0).toString().toStdString();
        }
    }
}

// Characters a shell would act on stay part of the folder's name: the desktop
// gets one file URL naming exactly that folder.
TEST_F(QtShellServiceTest, ANameIsNeverACommand)
{
    const QString name = QStringLiteral("a; rm -rf $(x) `y` & 'q' #1 %20 \"");
    const QString windowsName = QStringLiteral("a; rm -rf $(x) `y` & 'q' #1 %20 x");
    ASSERT_TRUE(QDir(Host("C/Data")).mkdir(windowsName));
    m_shell->OpenFolder(QStringLiteral("C:\\Data\\") + windowsName);
    m_shell->ShowInFolder(QStringLiteral("C:\\Data\\") + windowsName + QStringLiteral("\\f.txt"));
    ASSERT_EQ(Opened().size(), 2);
    for (const QString& opened : Opened())
        EXPECT_EQ(opened, Host("C/Data/") + windowsName);
    EXPECT_EQ(m_urls[0].scheme(), "file");
    // A name a Windows path cannot hold is no path at all.
    m_urls.clear();
    m_shell->OpenFolder(QStringLiteral("C:\\Data\\") + name);
    EXPECT_TRUE(m_urls.isEmpty());
}

} // namespace
