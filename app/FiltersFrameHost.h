/*
 * Lets the filters view reach the main frame through an abstract host interface, so that the view
 * needs to know nothing of the frame's class; only a reference is kept, so the frame must outlive
 * this object.
 */
#pragma once
// The main frame and the application as the filters view sees them.
#include "views/AdminViewFilters.h"

class CMainFrame;

class FiltersFrameHost : public FiltersViewHost {
public:
    explicit FiltersFrameHost(CMainFrame& frame) : m_frame(frame) {}

    const void* GetMainWnd() const override;
    QSize GetFolderViewSize() const override;
    void SetModified(bool modified) override;
    void SetStatusText(const QString& text) override;
    void UseEditAccelerators(bool editing) override;
    void RunIdleUpdate() override;
    void PostToFrame(int command) override;
    bool EditFilterProperties(FilterTexts& texts, bool isNew) override;
    void BuildAttrMenu(const FilterItemData* data, IconMenu& menu) override;

private:
    CMainFrame& m_frame;
};
