/*
 * Plays the user's part when an item is missing: a test pushes answers made by the static helpers
 * onto m_answers, and each AskMissingItem call logs its question and takes the front one.
 * Afterwards m_questions tells what was asked, in order.
 */
#pragma once
#include "model/MissingItemService.h"

#include <QString>

#include <deque>
#include <vector>

// Test double of the missing-item question: answers from a queue (keep this
// item when it runs dry) and records every question.
class ScriptedMissingItems : public MissingItemService {
public:
    struct Question {
        QString path;
        bool isFile;
    };

    FindFolderAnswer AskMissingItem(const QString& path, bool isFile) override
    {
        m_questions.push_back({path, isFile});
        if (m_answers.empty())
            return Keep();
        FindFolderAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }

    static FindFolderAnswer Keep() { return Make(&FindFolderAnswer::keepIt); }
    static FindFolderAnswer Skip() { return Make(&FindFolderAnswer::skipIt); }
    static FindFolderAnswer KeepAll() { return Make(&FindFolderAnswer::keepAll); }
    static FindFolderAnswer SkipAll() { return Make(&FindFolderAnswer::skipAll); }
    // Sets two flags, keepAll from KeepAll and alwaysKeepAll on top.
    static FindFolderAnswer AlwaysKeepAll()
    {
        FindFolderAnswer a = KeepAll();
        a.alwaysKeepAll = true;
        return a;
    }
    static FindFolderAnswer AlwaysSkipAll()
    {
        FindFolderAnswer a = SkipAll();
        a.alwaysSkipAll = true;
        return a;
    }
    static FindFolderAnswer Relocate(const QString& path)
    {
        FindFolderAnswer a;
        a.relocated = true;
        a.path = path;
        return a;
    }

    std::deque<FindFolderAnswer> m_answers;
    std::vector<Question> m_questions;

private:
    // The pointer to member picks the single flag to set, so the simple answers share this body
    // and the other fields keep their defaults.
    static FindFolderAnswer Make(bool FindFolderAnswer::*flag)
    {
        FindFolderAnswer a;
        a.*flag = true;
        return a;
    }
};
