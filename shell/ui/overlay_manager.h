// What the overlay managers of the graphs share without a window: an overlay
// array seen through OverlayList (row i of a manager's list is element i of
// the array at all times) and the managers' rules over it in
// OverlayManagerModel. The dialog base is overlay_manager_dlg.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

// What a manager needs of a graph's overlay array.
class OverlayList {
public:
    virtual ~OverlayList() = default;
    virtual int Count() const = 0;
    virtual std::string Name(int i) const = 0;
    virtual void SetName(int i, const std::string&) = 0;
    virtual bool Visible(int i) const = 0;
    virtual void SetVisible(int i, bool) = 0;
    virtual int ColorIndex(int i) const = 0;
    virtual void SetColorIndex(int i, int) = 0;
    virtual void Erase(int i) = 0;  // destroys the record
    virtual void Clear() = 0;       // destroys every record
};

// Over std::vector<std::unique_ptr<Record>>, Record having colorIndex, a name
// (the member `name` unless another is given) and a visible flag (the member
// `visible` unless another is given).
template <class Record, std::string Record::*NameOf = &Record::name, auto VisibleOf = &Record::visible>
class OverlayVector final : public OverlayList {
public:
    explicit OverlayVector(std::vector<std::unique_ptr<Record>>& records) : records_(records) {}
    int Count() const override { return static_cast<int>(records_.size()); }
    std::string Name(int i) const override { return At(i).*NameOf; }
    void SetName(int i, const std::string& name) override { At(i).*NameOf = name; }
    bool Visible(int i) const override { return At(i).*VisibleOf != 0; }
    void SetVisible(int i, bool on) override { At(i).*VisibleOf = on ? 1 : 0; }
    int ColorIndex(int i) const override { return At(i).colorIndex; }
    void SetColorIndex(int i, int index) override { At(i).colorIndex = index; }
    void Erase(int i) override { records_.erase(records_.begin() + i); }
    void Clear() override { records_.clear(); }

private:
    Record& At(int i) const { return *records_.at(static_cast<std::size_t>(i)); }
    std::vector<std::unique_ptr<Record>>& records_;
};

// A manager's messages; the defaults are Sorv's.
struct OverlayManagerTexts {
    std::string singleColor = "Color change not allowed in sigle color mode!";
    std::string colorNoSelection = "Please, first make selection of one item!";
    std::string colorMany = "Please, select only one item!";
    std::string replaceNoSelection = "Please, first make selection of one item!";
    std::string replaceMany = "Please select only one item!";
};

// The rules of the managers, without the list control.
class OverlayManagerModel {
public:
    explicit OverlayManagerModel(OverlayList& list) : list_(list) {}

    // Destroys the selected rows' records, last first; rows outside the list
    // are ignored.
    void DeleteSelection(const std::vector<int>& selectedRows);
    void DeleteAll();
    // Inverts a row's visible flag; false for a row beyond the list.
    bool ToggleVisible(int row);
    void CheckAll();
    // An in-place edit was committed: OK takes the rows' names.
    void NameEdited() { namesChanged_ = true; }
    bool NamesChanged() const { return namesChanged_; }
    // Renames the records whose row text differs, only after an edit.
    void Ok(const std::vector<std::string>& rowTexts);
    // Why Color may not open ("" = it may).
    std::string ColorRefusal(bool individualColors, int selectedCount,
                             const OverlayManagerTexts& texts = {}) const;

    OverlayList& List() const { return list_; }

private:
    OverlayList& list_;
    bool namesChanged_ = false;
};
