/*
 * Stands in for a list during a refresh: ClearRows empties the record, AddRow and AddSummaryRow
 * fill it, and a test then reads the members or Paths. m_rows and m_pairs grow together, so one
 * index names the same row in both.
 */
#pragma once
// A folder list (locked folders or restricted list) that keeps what the list
// refresh hands over.
#include "model/FolderItemData.h"
#include "model/FolderRowList.h"
#include "model/FolderTree.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

class RecordingFolderList : public FolderRowList {
public:
    explicit RecordingFolderList(ViewMode mode) : FolderRowList(mode) {}
    void ClearRows() override
    {
        ++m_clears;
        m_rows.clear();
        m_pairs.clear();
        m_summary = false;
    }
    void AddRow(FolderNode* item, const QString& path, uint8_t access, uint8_t visibility,
                const FolderItemData* data) override
    {
        // Compares addresses: the data must be the item's own object, not an equal copy.
        EXPECT_EQ(data, &item->Data());
        m_rows.push_back({item, path});
        m_pairs.push_back({access, visibility});
    }
    void AddSummaryRow() override { m_summary = true; }
    const LockedRowData* GetSelectedRowData() const override { return nullptr; }

    QStringList Paths() const
    {
        QStringList paths;
        for (const LockedRowData& r : m_rows)
            paths.append(r.m_path);
        return paths;
    }

    // Not reset by ClearRows, so it counts clears over the object's life.
    int m_clears = 0;
    bool m_summary = false;
    std::vector<LockedRowData> m_rows;
    std::vector<AttrPair> m_pairs;
};
