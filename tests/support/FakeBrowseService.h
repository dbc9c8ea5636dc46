/*
 * Each override stores its argument first and only then asks Take for an answer, so a cancelled
 * request is recorded too. The parent widget is ignored, and no dialog opens.
 */
#pragma once
// Records every browse request and answers from per-kind queues; an empty
// queue cancels.
#include "controls/BrowseService.h"

#include <deque>
#include <vector>

class FakeBrowseService : public BrowseService {
public:
    std::optional<QString> BrowseForFile(QWidget*, const BrowseFileRequest& r) override
    {
        fileRequests.push_back(r);
        return Take(files);
    }
    std::optional<QString> BrowseForFolder(QWidget*, const BrowseFolderRequest& r) override
    {
        folderRequests.push_back(r);
        return Take(folders);
    }
    std::optional<QStringList> BrowseForFilesMulti(QWidget*, const QString& start) override
    {
        multiStarts.push_back(start);
        return Take(multi);
    }
    std::optional<QString> BrowseForRunningModule(QWidget*, const QString& filter) override
    {
        moduleFilters.push_back(filter);
        return Take(modules);
    }

    // Answers: std::nullopt cancels.
    std::deque<std::optional<QString>> files, folders, modules;
    std::deque<std::optional<QStringList>> multi;
    // Requests, in order.
    std::vector<BrowseFileRequest> fileRequests;
    std::vector<BrowseFolderRequest> folderRequests;
    std::vector<QString> multiStarts, moduleFilters;

private:
    // Serves all four queues, so they share one rule: each call uses up one entry, a queued
    // std::nullopt included. With files holding "a" and std::nullopt, the first call returns "a",
    // the second cancels, and later ones cancel on the empty queue.
    template <class T> static std::optional<T> Take(std::deque<std::optional<T>>& q)
    {
        if (q.empty())
            return std::nullopt;
        // Moves the answer out before pop_front destroys the element.
        auto v = std::move(q.front());
        q.pop_front();
        return v;
    }
};
