#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessan
{
// The framework's list box: JUCE's ListBox with these differences. A right
// press on a row calls rowRightClicked instead of selecting it; the row under
// the mouse is kept in hoveredRow for the model's painting; selection by
// modifier keys is virtual; the down key with nothing selected goes to row 1;
// the drag image is drawn at logical pixels; the viewport keeps fewer row
// components; and the list has no accessibility support of its own.
//
// Threads: message thread only.
class ZelListBox : public juce::Component, public juce::SettableTooltipClient
{
public:
    class ListViewport;
    class RowComponent;

    ZelListBox (const juce::String& componentName = juce::String(), juce::ListBoxModel* model = nullptr);
    ~ZelListBox() override;

    void setModel (juce::ListBoxModel* newModel);
    juce::ListBoxModel* getModel() const noexcept { return model; }

    void updateContent();

    void setMultipleSelectionEnabled (bool shouldBeEnabled) noexcept;
    void setClickingTogglesRowSelection (bool flipRowSelection) noexcept;
    void setRowSelectedOnMouseDown (bool isSelectedOnMouseDown) noexcept;
    void setMouseMoveSelectsRows (bool shouldSelect);

    void selectRow (int rowNumber, bool dontScrollToShowThisRow = false, bool deselectOthersFirst = true);
    // Always scrolls to show lastRow as needed.
    void selectRangeOfRows (int firstRow, int lastRow);
    void deselectRow (int rowNumber);
    void deselectAllRows();
    void flipRowSelection (int rowNumber);
    juce::SparseSet<int> getSelectedRows() const;
    void setSelectedRows (const juce::SparseSet<int>& setOfRowsToBeSelected,
                          juce::NotificationType sendNotificationEventToModel = juce::sendNotification);
    bool isRowSelected (int rowNumber) const;
    int getNumSelectedRows() const;
    int getSelectedRow (int index = 0) const;
    int getLastRowSelected() const;

    virtual void selectRowsBasedOnModifierKeys (int rowThatWasClickedOn, juce::ModifierKeys modifiers,
                                                bool isMouseUpEvent);

    void setVerticalPosition (double newProportion);
    double getVerticalPosition() const;
    void scrollToEnsureRowIsOnscreen (int row);
    juce::ScrollBar& getVerticalScrollBar() const noexcept;
    juce::ScrollBar& getHorizontalScrollBar() const noexcept;
    int getRowContainingPosition (int x, int y) const noexcept;
    int getInsertionIndexForPosition (int x, int y) const noexcept;
    juce::Rectangle<int> getRowPosition (int rowNumber, bool relativeToComponentTopLeft) const noexcept;
    juce::Component* getComponentForRowNumber (int rowNumber) const noexcept;
    int getRowNumberOfComponent (const juce::Component* rowComponent) const noexcept;
    int getVisibleRowWidth() const noexcept;
    void setRowHeight (int newHeight);
    int getRowHeight() const noexcept { return rowHeight; }
    int getNumRowsOnScreen() const noexcept;
    void setOutlineThickness (int outlineThickness);
    int getOutlineThickness() const noexcept { return outlineThickness; }
    void setHeaderComponent (std::unique_ptr<juce::Component> newHeaderComponent);
    juce::Component* getHeaderComponent() const noexcept { return headerComponent.get(); }
    void setMinimumContentWidth (int newMinimumWidth);
    int getVisibleContentWidth() const noexcept;
    void repaintRow (int rowNumber) noexcept;
    juce::Viewport* getViewport() const noexcept;
    ListViewport& getListViewport() const noexcept { return *viewport; }

    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void colourChanged() override;

    // An image of the on-screen rows among rows, at logical pixels, 60 % opaque;
    // imageX and imageY receive its position in the list.
    virtual juce::Image createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY);
    // A right-button press on a row; the selection is left alone.
    virtual void rowRightClicked (int row);

    void startDragAndDrop (const juce::MouseEvent&, const juce::SparseSet<int>& rowsToDrag,
                           const juce::var& dragDescription, bool allowDraggingToOtherWindows);
    // Public for owners: the preset browser selects a row with (row, false, true, false).
    void selectRowInternal (int rowNumber, bool dontScrollToShowThisRow, bool deselectOthersFirst,
                            bool isMouseClick);

    // The row under the mouse, -1 when none; written by the rows.
    int hoveredRow = -1;

private:
    friend class ListViewport;
    friend class RowComponent;

    juce::ListBoxModel* model = nullptr;
    std::unique_ptr<ListViewport> viewport;
    std::unique_ptr<juce::Component> headerComponent;
    std::unique_ptr<juce::MouseListener> mouseMoveSelector;
    juce::SparseSet<int> selected;
    int totalItems = 0, rowHeight = 22, minimumRowWidth = 0;
    int outlineThickness = 0;
    int lastRowSelected = -1;
    bool multipleSelection = false, alwaysFlipSelection = false, hasDoneInitialUpdate = false,
         selectOnMouseDown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelListBox)
};

// One row of the list: paints through the model or holds its custom component.
class ZelListBox::RowComponent : public juce::Component, public juce::TooltipClient
{
public:
    explicit RowComponent (ZelListBox& owner);
    ~RowComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    void update (int newRow, bool nowSelected);

    std::unique_ptr<juce::Component> customComponent;
    ZelListBox& owner;
    int row = -1;
    bool isSelected = false, isDragging = false, selectRowOnMouseUp = false;

private:
    void performSelection (const juce::MouseEvent& e, bool isMouseUp);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowComponent)
};

// Scrolls the rows; keeps visible rows + 2 row components from the first
// visible row.
class ZelListBox::ListViewport : public juce::Viewport
{
public:
    explicit ListViewport (ZelListBox& owner);
    ~ListViewport() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibleAreaChanged (const juce::Rectangle<int>&) override;

    int getIndexOfFirstVisibleRow() const { return juce::jmax (0, firstIndex); }
    RowComponent* getComponentForRowIfOnscreen (int row) const noexcept;
    int getRowNumberOfComponent (const juce::Component* rowComponent) const noexcept;
    int getNumRowComponents() const noexcept { return rows.size(); }
    void updateVisibleArea (bool makeSureItUpdatesContent);
    void updateContents();
    void selectRow (int row, int rowH, bool dontScroll, int lastSelectedRow, int totalRows,
                    bool isMouseClick);
    void scrollToEnsureRowIsOnscreen (int row, int rowH);

    ZelListBox& owner;
    juce::OwnedArray<RowComponent> rows;
    int firstIndex = 0, firstWholeIndex = 0, lastWholeIndex = 0;
    bool hasUpdated = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListViewport)
};
} // namespace tessan
