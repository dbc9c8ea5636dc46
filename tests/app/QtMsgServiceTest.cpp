// The program's real message box: a long path is wrapped inside the screen,
// never cut off at the right.
#include "app/QtMsgService.h"

#include "platform/MsgService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

TEST(QtMsgService, LongPathsWrapWholeInsideTheScreen)
{
    QString deep = QStringLiteral("C:\\");
    while (deep.size() < 230)
        deep += QStringLiteral("Quarterly_Reports_2026\\");
    const QString cases[] = {
        // A deep path without spaces, its name at the end.
        QStringLiteral("The folder %1final-summary.txt cannot be found.").arg(deep),
        // A name of 150 characters without any separator.
        QStringLiteral("Cannot open C:\\%1.txt").arg(QString(150, u'n')),
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        bool looked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            // The whole text, and room for all of it.
            EXPECT_EQ(label->text().remove(QChar(0x200B)), text);
            EXPECT_LE(label->minimumSizeHint().width(), label->width());
            EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().width();
            looked = true;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        MsgRequest request;
        request.style = MB_OK | MB_ICONEXCLAMATION;
        request.text = text;
        EXPECT_EQ(QtMsgService().Show(request), IDOK);
        EXPECT_TRUE(looked);
    }
}
