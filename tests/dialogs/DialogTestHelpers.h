#pragma once
// Shared set-up of the dialog tests: token texts, the scripted seams, and
// small widget helpers.
#include "controls/Dialog.h"
#include "support/DlgItem.h"
#include "support/FakeBrowseService.h"
#include "support/FakeHelpService.h"
#include "support/ScriptedModalRunner.h"

#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

class DialogTest : public ::testing::Test {
public:
    void SetUp() override { SetTextTokenMode(true); }
    void TearDown() override { SetTextTokenMode(false); }

    // The child with the control id, as T.
    template <typename T> static T* Item(QWidget& dlg, int id)
    {
        T* w = DlgItem<T>(dlg, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void Click(QWidget& dlg, int id)
    {
        auto* b = Item<QAbstractButton>(dlg, id);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The text ids of the message boxes shown.
    std::vector<int> MsgIds() const
    {
        std::vector<int> ids;
        for (const MsgRequest& r : m_msgs.Requests())
            ids.push_back(r.textId);
        return ids;
    }

    ScriptedModalRunner m_runner;
    ScopedModalRunner m_useRunner{&m_runner};
    FakeMsgService m_msgs;
    ScopedMsgService m_useMsgs{&m_msgs};
    FakeBrowseService m_browse;
    ScopedBrowseService m_useBrowse{&m_browse};
    FakeHelpService m_help;
    ScopedHelpService m_useHelp{&m_help};
};
