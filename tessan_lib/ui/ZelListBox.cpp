// Adapted from juce::ListBox of JUCE 7.0.5 (GPLv3 / JUCE 7 licence), with the
// differences listed in the header.
#include "ui/ZelListBox.h"

#include <limits>

namespace tessan
{
//==============================================================================
ZelListBox::RowComponent::RowComponent (ZelListBox& lb)
    : owner (lb)
{
}

ZelListBox::RowComponent::~RowComponent() = default;

// Drawing is left to the model, so without one the row stays blank and the list's background shows
// through.
void ZelListBox::RowComponent::paint (juce::Graphics& g)
{
    if (auto* m = owner.getModel())
        m->paintListBoxItem (row, g, getWidth(), getHeight(), isSelected);
}

// Components are recycled while scrolling, so the same object stands for different rows over time.
// ListViewport::updateContents calls this for each row component on every layout pass.
void ZelListBox::RowComponent::update (const int newRow, const bool nowSelected)
{
    const auto rowHasChanged = (row != newRow);
    const auto selectionHasChanged = (isSelected != nowSelected);

    // Painted rows are invalidated only when the row number or selection flag changes. If the
    // model's data changes under the same row number, nothing here redraws it; repaintRow or a
    // repaint of the list does.
    if (rowHasChanged || selectionHasChanged)
    {
        repaint();

        if (rowHasChanged)
            row = newRow;

        if (selectionHasChanged)
            isSelected = nowSelected;
    }

    if (auto* m = owner.getModel())
    {
        setMouseCursor (m->getMouseCursorForRow (row));

        // Ownership goes round in a circle: release() hands the old component to the model, which
        // returns that one, a replacement or null, and the result is owned here again. This runs
        // even when nothing changed, so custom components can pick up new data on every update.
        customComponent.reset (m->refreshComponentForRow (newRow, nowSelected, customComponent.release()));

        if (customComponent != nullptr)
        {
            addAndMakeVisible (customComponent.get());
            customComponent->setBounds (getLocalBounds());
        }
    }
}

// The selection changes before the model hears of the click, so listBoxItemClicked can already
// query the new selection. Selecting works without a model too.
void ZelListBox::RowComponent::performSelection (const juce::MouseEvent& e, bool isMouseUp)
{
    owner.selectRowsBasedOnModifierKeys (row, e.mods, isMouseUp);

    if (auto* m = owner.getModel())
        m->listBoxItemClicked (row, e);
}

void ZelListBox::RowComponent::mouseEnter (const juce::MouseEvent&)
{
    owner.hoveredRow = row;
    repaint();
}

void ZelListBox::RowComponent::mouseExit (const juce::MouseEvent&)
{
    // -1 stands for no row under the mouse.
    owner.hoveredRow = -1;
    repaint();
}

void ZelListBox::RowComponent::mouseDown (const juce::MouseEvent& e)
{
    // Both flags describe a single press and are cleared before the early returns, so a disabled
    // row or a non-left button leaves nothing for mouseUp to act on.
    isDragging = false;
    selectRowOnMouseUp = false;

    if (!isEnabled())
        return;

    if (!e.mods.isLeftButtonDown())
    {
        // The right button opens the owner's menu; the middle one does nothing.
        if (e.mods.isRightButtonDown())
            owner.rowRightClicked (row);
        return;
    }

    // An already selected row waits for the release. Selecting it on the press could drop the
    // other selected rows before mouseDrag had a chance to drag them all together.
    if (owner.selectOnMouseDown && !isSelected)
        performSelection (e, false);
    else
        selectRowOnMouseUp = true;
}

void ZelListBox::RowComponent::mouseUp (const juce::MouseEvent& e)
{
    // Finishes the selection put off by mouseDown. A press that became a drag leaves the selection
    // as it was.
    if (isEnabled() && selectRowOnMouseUp && !isDragging)
        performSelection (e, true);
}

void ZelListBox::RowComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        if (auto* m = owner.getModel())
            m->listBoxItemDoubleClicked (row, e);
}

void ZelListBox::RowComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* m = owner.getModel())
    {
        // isDragging allows one drag per press; without it every further mouse move would start
        // another.
        if (isEnabled() && e.mouseWasDraggedSinceMouseDown() && !isDragging)
        {
            juce::SparseSet<int> rowsToDrag;

            // With selection on mouse down the pressed row has already been through the selection,
            // so the whole selection is dragged. Otherwise an unselected row is dragged alone,
            // without becoming selected.
            if (owner.selectOnMouseDown || owner.isRowSelected (row))
                rowsToDrag = owner.getSelectedRows();
            else
                rowsToDrag.addRange (juce::Range<int>::withStartAndLength (row, 1));

            if (rowsToDrag.size() > 0)
            {
                auto dragDescription = m->getDragSourceDescription (rowsToDrag);

                // A void or empty string description is the model's way of saying that these rows
                // can't be dragged.
                if (!(dragDescription.isVoid() ||
                      (dragDescription.isString() && dragDescription.toString().isEmpty())))
                {
                    // Set before the drag starts, so that the mouseUp ending this press does not
                    // also select the row.
                    isDragging = true;
                    owner.startDragAndDrop (e, rowsToDrag, dragDescription, true);
                }
            }
        }
    }
}

void ZelListBox::RowComponent::resized()
{
    if (customComponent != nullptr)
        customComponent->setBounds (getLocalBounds());
}

juce::String ZelListBox::RowComponent::getTooltip()
{
    if (auto* m = owner.getModel())
        return m->getTooltipForRow (row);

    return {};
}

//==============================================================================
ZelListBox::ListViewport::ListViewport (ZelListBox& lb)
    : owner (lb)
{
    setWantsKeyboardFocus (false);

    // The content component is only a canvas as tall as all rows together; the viewport scrolls it
    // and deletes it, because of the true passed below.
    auto* content = new juce::Component();
    content->setWantsKeyboardFocus (false);
    setViewedComponent (content, true);
}

ZelListBox::ListViewport::~ListViewport()
{
    // Row components are children of the content but are owned by this array, so they go first,
    // while the content still exists. The base class deletes the content afterwards.
    rows.clear();
}

// Rows are kept in a ring: row n lives in slot n % rows.size(), so scrolling by one row changes
// the role of one component and the others keep theirs. The jmax avoids a modulo by zero before
// any row components exist.
ZelListBox::RowComponent* ZelListBox::ListViewport::getComponentForRowIfOnscreen (int row) const noexcept
{
    const auto startIndex = getIndexOfFirstVisibleRow();

    return (startIndex <= row && row < startIndex + rows.size()) ? rows[row % juce::jmax (1, rows.size())]
                                                                 : nullptr;
}

int ZelListBox::ListViewport::getRowNumberOfComponent (
    const juce::Component* const rowComponent) const noexcept
{
    const int index = rows.indexOf (static_cast<const RowComponent*> (rowComponent));

    if (index < 0)
        return -1;

    const auto mod = juce::jmax (1, rows.size());
    const auto startIndex = getIndexOfFirstVisibleRow();

    // Undoes the modulo of the ring. With 10 components and a first row of 23, slot 3 gives 3 + 10
    // * 2 = 23, while slot 2 lies before 23 % 10 and has wrapped, giving 2 + 10 * 3 = 32.
    return index + mod * ((startIndex / mod) + (index < (startIndex % mod) ? 1 : 0));
}

void ZelListBox::ListViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Called by the viewport when the visible part moves or changes size. Rows are reassigned
    // first, so the model's listWasScrolled sees the list in its new state.
    updateVisibleArea (true);

    if (auto* m = owner.getModel())
        m->listWasScrolled();
}

void ZelListBox::ListViewport::updateVisibleArea (const bool makeSureItUpdatesContent)
{
    // Changing the content's bounds can re-enter this class through visibleAreaChanged and refresh
    // the rows there. The flag records that, so the rows aren't laid out a second time at the end.
    hasUpdated = false;

    auto& content = *getViewedComponent();
    auto newX = content.getX();
    auto newY = content.getY();
    auto newW = juce::jmax (owner.minimumRowWidth, getMaximumVisibleWidth());
    auto newH = owner.totalItems * owner.getRowHeight();

    // Closes the gap below the last row when the list shrinks while scrolled down. With a visible
    // height of 100, a content height of 220 and newY = -200, only 20 pixels would be filled, so
    // newY becomes -120.
    if (newY + newH < getMaximumVisibleHeight() && newH > getMaximumVisibleHeight())
        newY = getMaximumVisibleHeight() - newH;

    content.setBounds (newX, newY, newW, newH);

    if (makeSureItUpdatesContent && !hasUpdated)
        updateContents();
}

void ZelListBox::ListViewport::updateContents()
{
    hasUpdated = true;
    auto rowH = owner.getRowHeight();
    auto& content = *getViewedComponent();

    if (rowH > 0)
    {
        auto y = getViewPositionY();
        auto w = content.getWidth();

        // Two more than fit on screen, starting at the first visible row.
        const int numNeeded = 2 + getMaximumVisibleHeight() / rowH;
        // Surplus components are deleted when fewer fit. A changed count also changes every row's
        // slot in the ring, which is why all rows are positioned and updated again below.
        rows.removeRange (numNeeded, rows.size());

        while (numNeeded > rows.size())
        {
            auto* newRow = rows.add (new RowComponent (owner));
            content.addAndMakeVisible (newRow);
        }

        firstIndex = y / rowH;
        // Rounds up, so a row cut off at the top doesn't count as whole. With y = 50, 20 pixel
        // rows and a visible height of 100, firstIndex is 2, firstWholeIndex is 69 / 20 = 3 and
        // lastWholeIndex is 149 / 20 = 7, the row holding the last visible pixel.
        firstWholeIndex = (y + rowH - 1) / rowH;
        lastWholeIndex = (y + getMaximumVisibleHeight() - 1) / rowH;

        const auto startIndex = getIndexOfFirstVisibleRow();
        const auto lastIndex = startIndex + rows.size();

        // The range can run past the last item, so the model may be asked about row numbers at or
        // beyond getNumRows(). Those components lie below the content's bottom edge and aren't
        // visible.
        for (auto row = startIndex; row < lastIndex; ++row)
        {
            if (auto* rowComp = getComponentForRowIfOnscreen (row))
            {
                rowComp->setBounds (0, row * rowH, w, rowH);
                rowComp->update (row, owner.isRowSelected (row));
            }
            else
            {
                jassertfalse;
            }
        }
    }

    // The header follows the content's x position, so its columns stay above the rows when
    // scrolling sideways. It doesn't move vertically.
    if (owner.headerComponent != nullptr)
        owner.headerComponent->setBounds (
            owner.outlineThickness + content.getX(), owner.outlineThickness,
            juce::jmax (owner.getWidth() - owner.outlineThickness * 2, content.getWidth()),
            owner.headerComponent->getHeight());
}

// Scrolls as little as needed to show the row, then refreshes all rows. The caller must have
// changed the selection already, because updateContents reads it from the owner.
void ZelListBox::ListViewport::selectRow (const int row, const int rowH, const bool dontScroll,
                                          const int lastSelectedRow, const int totalRows,
                                          const bool isMouseClick)
{
    hasUpdated = false;

    if (row < firstWholeIndex && !dontScroll)
    {
        setViewPosition (getViewPositionX(), row * rowH);
    }
    else if (row >= lastWholeIndex && !dontScroll)
    {
        const int rowsOnScreen = lastWholeIndex - firstWholeIndex;

        // A forward jump of at least a screenful, not made by the mouse, puts the row at the top;
        // other downward moves put it at the bottom. With whole rows 2 to 6, 20 pixel rows and 30
        // items, going from 3 to 7 scrolls to 7 * 20 = 140. Going from 6 to 7 with a height of 100
        // scrolls to 8 * 20 - 100 = 60.
        if (row >= lastSelectedRow + rowsOnScreen && rowsOnScreen < totalRows - 1 && !isMouseClick)
        {
            setViewPosition (getViewPositionX(),
                             juce::jlimit (0, juce::jmax (0, totalRows - rowsOnScreen), row) * rowH);
        }
        else
        {
            setViewPosition (getViewPositionX(),
                             juce::jmax (0, (row + 1) * rowH - getMaximumVisibleHeight()));
        }
    }

    // If setViewPosition really moved the view, visibleAreaChanged has already refreshed the rows.
    // Otherwise the new selection still has to be shown.
    if (!hasUpdated)
        updateContents();
}

void ZelListBox::ListViewport::scrollToEnsureRowIsOnscreen (const int row, const int rowH)
{
    if (row < firstWholeIndex)
    {
        setViewPosition (getViewPositionX(), row * rowH);
    }
    else if (row >= lastWholeIndex)
    {
        setViewPosition (getViewPositionX(), juce::jmax (0, (row + 1) * rowH - getMaximumVisibleHeight()));
    }
}

void ZelListBox::ListViewport::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (owner.findColour (juce::ListBox::backgroundColourId));
}

bool ZelListBox::ListViewport::keyPressed (const juce::KeyPress& key)
{
    if (juce::Viewport::respondsToKey (key))
    {
        // Shift is let through only with multiple selection, where the list uses it to extend the
        // range. With other modifiers the key stays with the viewport.
        const int allowableMods = owner.multipleSelection ? juce::ModifierKeys::shiftModifier : 0;

        // These keys go up to the list instead of scrolling the viewport.
        if ((key.getModifiers().getRawFlags() & ~allowableMods) == 0)
            return false;
    }

    return juce::Viewport::keyPressed (key);
}

//==============================================================================
namespace
{
struct MouseMoveSelector : public juce::MouseListener
{
    explicit MouseMoveSelector (ZelListBox& lb)
        : owner (lb)
    {
        // The true also delivers events from nested children, so moves over rows and their custom
        // components arrive here.
        owner.addMouseListener (this, true);
    }

    ~MouseMoveSelector() override { owner.removeMouseListener (this); }

    void mouseMove (const juce::MouseEvent& e) override
    {
        auto pos = e.getEventRelativeTo (&owner).position.toInt();
        // The list is not scrolled while hovering, since that would move another row under the
        // mouse and select again.
        owner.selectRow (owner.getRowContainingPosition (pos.x, pos.y), true);
    }

    // Treated as a move to the point of leaving. Beyond the list's width the row is -1, which in
    // single selection mode clears the selection.
    void mouseExit (const juce::MouseEvent& e) override { mouseMove (e); }

    ZelListBox& owner;
    JUCE_DECLARE_NON_COPYABLE (MouseMoveSelector)
};
} // namespace

//==============================================================================
ZelListBox::ZelListBox (const juce::String& name, juce::ListBoxModel* const m)
    : juce::Component (name)
    , model (m)
{
    // Must exist before colourChanged below, which uses it. The model isn't queried here; the
    // first paint or an earlier updateContent does that.
    viewport = std::make_unique<ListViewport> (*this);
    addAndMakeVisible (viewport.get());

    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer);
    colourChanged();
}

ZelListBox::~ZelListBox()
{
    headerComponent.reset();
    // The viewport and its rows hold references to this list, so they are deleted while its other
    // members still exist.
    viewport.reset();
}

void ZelListBox::setModel (juce::ListBoxModel* const newModel)
{
    // Setting the same model again does nothing; call updateContent when its rows have changed.
    // The list keeps a plain pointer and never deletes the model.
    if (model != newModel)
    {
        model = newModel;
        repaint();
        updateContent();
    }
}

void ZelListBox::setMultipleSelectionEnabled (bool b) noexcept
{
    // An existing multiple selection isn't trimmed here; the mode takes effect with the next
    // selection.
    multipleSelection = b;
}

void ZelListBox::setClickingTogglesRowSelection (bool b) noexcept
{
    alwaysFlipSelection = b;
}

void ZelListBox::setRowSelectedOnMouseDown (bool b) noexcept
{
    selectOnMouseDown = b;
}

void ZelListBox::setMouseMoveSelectsRows (bool b)
{
    if (b)
    {
        if (mouseMoveSelector == nullptr)
            mouseMoveSelector = std::make_unique<MouseMoveSelector> (*this);
    }
    else
    {
        mouseMoveSelector.reset();
    }
}

//==============================================================================
void ZelListBox::paint (juce::Graphics& g)
{
    // Catches the case where nobody called updateContent after construction, so the row count is
    // known before anything is shown.
    if (!hasDoneInitialUpdate)
        updateContent();

    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

void ZelListBox::paintOverChildren (juce::Graphics& g)
{
    if (outlineThickness > 0)
    {
        g.setColour (findColour (juce::ListBox::outlineColourId));
        g.drawRect (getLocalBounds(), outlineThickness);
    }
}

void ZelListBox::resized()
{
    // The header takes its height from the top of the viewport: with an outline of 1 and a 24
    // pixel header the insets are 25 at the top and 1 on the other sides.
    viewport->setBoundsInset (juce::BorderSize<int> (
        outlineThickness + (headerComponent != nullptr ? headerComponent->getHeight() : 0), outlineThickness,
        outlineThickness, outlineThickness));

    viewport->setSingleStepSizes (20, getRowHeight());

    viewport->updateVisibleArea (false);
}

void ZelListBox::visibilityChanged()
{
    viewport->updateVisibleArea (true);
}

juce::Viewport* ZelListBox::getViewport() const noexcept
{
    return viewport.get();
}

//==============================================================================
void ZelListBox::updateContent()
{
    hasDoneInitialUpdate = true;
    totalItems = (model != nullptr) ? model->getNumRows() : 0;

    bool selectionChanged = false;

    // The set is ordered, so its last element is the highest row. If 10 rows become 6 with 2 and 8
    // selected, 8 is dropped and lastRowSelected becomes 2, or -1 if nothing remains.
    if (selected.size() > 0 && selected[selected.size() - 1] >= totalItems)
    {
        selected.removeRange ({ totalItems, std::numeric_limits<int>::max() });
        lastRowSelected = getSelectedRow (0);
        selectionChanged = true;
    }

    viewport->updateVisibleArea (isVisible());
    viewport->resized();

    // Sent last, when the row count, selection and row components agree again, so the model can
    // safely query the list.
    if (selectionChanged && model != nullptr)
        model->selectedRowsChanged (lastRowSelected);
}

//==============================================================================
void ZelListBox::selectRow (int row, bool dontScroll, bool deselectOthersFirst)
{
    selectRowInternal (row, dontScroll, deselectOthersFirst, false);
}

void ZelListBox::selectRowInternal (const int row, bool dontScroll, bool deselectOthersFirst,
                                    bool isMouseClick)
{
    if (!multipleSelection)
        deselectOthersFirst = true;

    // Selecting the only selected row again does nothing: no scrolling and no call to the model.
    if ((!isRowSelected (row)) || (deselectOthersFirst && getNumSelectedRows() > 1))
    {
        if (juce::isPositiveAndBelow (row, totalItems))
        {
            if (deselectOthersFirst)
                selected.clear();

            selected.addRange ({ row, row + 1 });

            // With no area there is no visible height to scroll against, so only the selection
            // changes.
            if (getHeight() == 0 || getWidth() == 0)
                dontScroll = true;

            // Needs the previous lastRowSelected to measure the jump, so that field is updated
            // only afterwards.
            viewport->selectRow (row, getRowHeight(), dontScroll, lastRowSelected, totalItems, isMouseClick);

            lastRowSelected = row;
            if (model != nullptr)
                model->selectedRowsChanged (row);
        }
        else
        {
            if (deselectOthersFirst)
                deselectAllRows();
        }
    }
}

void ZelListBox::deselectRow (const int row)
{
    if (selected.contains (row))
    {
        selected.removeRange ({ row, row + 1 });

        // The lowest row still selected takes over as the anchor for keys and ranges, or -1 if
        // none is left.
        if (row == lastRowSelected)
            lastRowSelected = getSelectedRow (0);

        viewport->updateContents();
        if (model != nullptr)
            model->selectedRowsChanged (lastRowSelected);
    }
}

void ZelListBox::setSelectedRows (const juce::SparseSet<int>& setOfRowsToBeSelected,
                                  const juce::NotificationType sendNotificationEventToModel)
{
    selected = setOfRowsToBeSelected;
    // Rows the list doesn't have yet are dropped, so updateContent must run before selecting rows
    // newly added to the model.
    selected.removeRange ({ totalItems, std::numeric_limits<int>::max() });

    if (!isRowSelected (lastRowSelected))
        lastRowSelected = getSelectedRow (0);

    viewport->updateContents();

    // Only sendNotification itself informs the model; the other notification types leave it
    // uninformed.
    if (model != nullptr && sendNotificationEventToModel == juce::sendNotification)
        model->selectedRowsChanged (lastRowSelected);
}

juce::SparseSet<int> ZelListBox::getSelectedRows() const
{
    return selected;
}

void ZelListBox::selectRangeOfRows (int firstRow, int lastRow)
{
    if (multipleSelection && (firstRow != lastRow))
    {
        const int numRows = totalItems - 1;
        // Clamping lets callers pass ends outside the list, such as the maximum int used for
        // selecting everything.
        firstRow = juce::jlimit (0, juce::jmax (0, numRows), firstRow);
        lastRow = juce::jlimit (0, juce::jmax (0, numRows), lastRow);

        selected.addRange ({ juce::jmin (firstRow, lastRow), juce::jmax (firstRow, lastRow) + 1 });

        // The end row is taken out so that selectRowInternal finds it unselected and adds it back,
        // scrolling, moving lastRowSelected and telling the model once. For 3 to 6, rows 3 to 5
        // remain here and 6 follows below. Without this step an already selected end row would be
        // skipped.
        selected.removeRange ({ lastRow, lastRow + 1 });
    }

    selectRowInternal (lastRow, false, false, true);
}

void ZelListBox::flipRowSelection (const int row)
{
    if (isRowSelected (row))
        deselectRow (row);
    else
        selectRowInternal (row, false, false, true);
}

void ZelListBox::deselectAllRows()
{
    // An empty selection returns quietly, so the model is told only about real changes.
    if (!selected.isEmpty())
    {
        selected.clear();
        lastRowSelected = -1;

        viewport->updateContents();

        if (model != nullptr)
            model->selectedRowsChanged (lastRowSelected);
    }
}

// Toggling wins over extending a range, and shift without an anchor row falls through to a plain
// selection. After a range the clicked row becomes the new anchor.
void ZelListBox::selectRowsBasedOnModifierKeys (const int row, juce::ModifierKeys mods,
                                                const bool isMouseUpEvent)
{
    if (multipleSelection && (mods.isCommandDown() || alwaysFlipSelection))
    {
        flipRowSelection (row);
    }
    else if (multipleSelection && mods.isShiftDown() && lastRowSelected >= 0)
    {
        selectRangeOfRows (lastRowSelected, row);
    }
    else if ((!mods.isPopupMenu()) || !isRowSelected (row))
    {
        // Pressing an already selected row keeps the rest of a multiple selection; the release
        // then reduces it to this row.
        selectRowInternal (row, false, !(multipleSelection && (!isMouseUpEvent) && isRowSelected (row)),
                           true);
    }
}

int ZelListBox::getNumSelectedRows() const
{
    return selected.size();
}

int ZelListBox::getSelectedRow (const int index) const
{
    return (juce::isPositiveAndBelow (index, selected.size())) ? selected[index] : -1;
}

bool ZelListBox::isRowSelected (const int row) const
{
    return selected.contains (row);
}

int ZelListBox::getLastRowSelected() const
{
    // Checked against the selection because the stored row may no longer be part of it.
    return isRowSelected (lastRowSelected) ? lastRowSelected : -1;
}

//==============================================================================
int ZelListBox::getRowContainingPosition (const int x, const int y) const noexcept
{
    if (juce::isPositiveAndBelow (x, getWidth()))
    {
        // Converts to content coordinates first. With a view position of 50, the viewport at 1 and
        // 20 pixel rows, y = 31 gives 80 / 20 = row 4. rowHeight is at least 1 once set through
        // setRowHeight.
        const int row = (viewport->getViewPositionY() + y - viewport->getY()) / rowHeight;

        if (juce::isPositiveAndBelow (row, totalItems))
            return row;
    }

    return -1;
}

int ZelListBox::getInsertionIndexForPosition (const int x, const int y) const noexcept
{
    if (juce::isPositiveAndBelow (x, getWidth()))
        return juce::jlimit (
            0, totalItems, (viewport->getViewPositionY() + y + rowHeight / 2 - viewport->getY()) / rowHeight);

    return -1;
}

juce::Component* ZelListBox::getComponentForRowNumber (const int row) const noexcept
{
    // Null both for rows without a component at the moment and for rows that the model paints
    // itself.
    if (auto* listRowComp = viewport->getComponentForRowIfOnscreen (row))
        return listRowComp->customComponent.get();

    return nullptr;
}

int ZelListBox::getRowNumberOfComponent (const juce::Component* const rowComponent) const noexcept
{
    return viewport->getRowNumberOfComponent (rowComponent);
}

juce::Rectangle<int> ZelListBox::getRowPosition (int rowNumber,
                                                 bool relativeToComponentTopLeft) const noexcept
{
    auto y = viewport->getY() + rowHeight * rowNumber;

    if (relativeToComponentTopLeft)
        y -= viewport->getViewPositionY();

    return { viewport->getX(), y, viewport->getViewedComponent()->getWidth(), rowHeight };
}

void ZelListBox::setVerticalPosition (const double proportion)
{
    // The distance that can be scrolled, negative when everything fits; then the position stays at
    // 0. For content of 600 in a viewport of 200, 0.5 scrolls to 200.
    auto offscreen = viewport->getViewedComponent()->getHeight() - viewport->getHeight();

    viewport->setViewPosition (viewport->getViewPositionX(),
                               juce::jmax (0, juce::roundToInt (proportion * offscreen)));
}

double ZelListBox::getVerticalPosition() const
{
    auto offscreen = viewport->getViewedComponent()->getHeight() - viewport->getHeight();

    // Avoids dividing by zero when nothing can be scrolled.
    return offscreen > 0 ? viewport->getViewPositionY() / (double) offscreen : 0;
}

int ZelListBox::getVisibleRowWidth() const noexcept
{
    return viewport->getViewWidth();
}

void ZelListBox::scrollToEnsureRowIsOnscreen (const int row)
{
    viewport->scrollToEnsureRowIsOnscreen (row, getRowHeight());
}

//==============================================================================
bool ZelListBox::keyPressed (const juce::KeyPress& key)
{
    const int numVisibleRows = viewport->getHeight() / getRowHeight();

    // Shift extends the selection only from an existing anchor row; otherwise the keys move a
    // single selection.
    const bool multiple = multipleSelection && lastRowSelected >= 0 && key.getModifiers().isShiftDown();

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        if (multiple)
            selectRangeOfRows (lastRowSelected, lastRowSelected - 1);
        else
            selectRow (juce::jmax (0, lastRowSelected - 1));
    }
    else if (key.isKeyCode (juce::KeyPress::downKey))
    {
        // With nothing selected (-1) this goes to row 1, as the preset lists expect.
        if (multiple)
            selectRangeOfRows (lastRowSelected, lastRowSelected + 1);
        else
            selectRow (juce::jmin (totalItems - 1, juce::jmax (0, lastRowSelected) + 1));
    }
    else if (key.isKeyCode (juce::KeyPress::pageUpKey))
    {
        // Range ends may fall outside the list here, since selectRangeOfRows clamps them.
        if (multiple)
            selectRangeOfRows (lastRowSelected, lastRowSelected - numVisibleRows);
        else
            selectRow (juce::jmax (0, juce::jmax (0, lastRowSelected) - numVisibleRows));
    }
    else if (key.isKeyCode (juce::KeyPress::pageDownKey))
    {
        if (multiple)
            selectRangeOfRows (lastRowSelected, lastRowSelected + numVisibleRows);
        else
            selectRow (juce::jmin (totalItems - 1, juce::jmax (0, lastRowSelected) + numVisibleRows));
    }
    else if (key.isKeyCode (juce::KeyPress::homeKey))
    {
        if (multiple)
            selectRangeOfRows (lastRowSelected, 0);
        else
            selectRow (0);
    }
    else if (key.isKeyCode (juce::KeyPress::endKey))
    {
        if (multiple)
            selectRangeOfRows (lastRowSelected, totalItems - 1);
        else
            selectRow (totalItems - 1);
    }
    else if (key.isKeyCode (juce::KeyPress::returnKey) && isRowSelected (lastRowSelected))
    {
        if (model != nullptr)
            model->returnKeyPressed (lastRowSelected);
    }
    else if ((key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)) &&
             isRowSelected (lastRowSelected))
    {
        if (model != nullptr)
            model->deleteKeyPressed (lastRowSelected);
    }
    else if (multipleSelection && key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        selectRangeOfRows (0, std::numeric_limits<int>::max());
    }
    else
    {
        // Unused keys, including return and delete without a selected row, are passed on to the
        // parent.
        return false;
    }

    return true;
}

bool ZelListBox::keyStateChanged (const bool isKeyDown)
{
    // Claims the navigation keys while they are held, so that parents don't react to them as well.
    return isKeyDown && (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::pageUpKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::pageDownKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::homeKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::endKey) ||
                         juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey));
}

void ZelListBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    bool eventWasUsed = false;

    if (wheel.deltaX != 0.0f && getHorizontalScrollBar().isVisible())
    {
        eventWasUsed = true;
        getHorizontalScrollBar().mouseWheelMove (e, wheel);
    }

    if (wheel.deltaY != 0.0f && getVerticalScrollBar().isVisible())
    {
        eventWasUsed = true;
        getVerticalScrollBar().mouseWheelMove (e, wheel);
    }

    // Only a wheel move that neither visible scroll bar could take goes to the base class, which
    // passes it to the parent.
    if (!eventWasUsed)
        juce::Component::mouseWheelMove (e, wheel);
}

void ZelListBox::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasClicked() && model != nullptr)
        model->backgroundClicked (e);
}

//==============================================================================
void ZelListBox::setRowHeight (const int newHeight)
{
    // The row height is a divisor in the hit tests and layout, so it never drops below 1.
    rowHeight = juce::jmax (1, newHeight);
    viewport->setSingleStepSizes (20, rowHeight);
    updateContent();
}

int ZelListBox::getNumRowsOnScreen() const noexcept
{
    return viewport->getMaximumVisibleHeight() / rowHeight;
}

void ZelListBox::setMinimumContentWidth (const int newMinimumWidth)
{
    minimumRowWidth = newMinimumWidth;
    updateContent();
}

int ZelListBox::getVisibleContentWidth() const noexcept
{
    return viewport->getMaximumVisibleWidth();
}

juce::ScrollBar& ZelListBox::getVerticalScrollBar() const noexcept
{
    return viewport->getVerticalScrollBar();
}

juce::ScrollBar& ZelListBox::getHorizontalScrollBar() const noexcept
{
    return viewport->getHorizontalScrollBar();
}

void ZelListBox::colourChanged()
{
    // An opaque component promises to fill its whole area, so the flag must follow the background
    // colour in both the list and the viewport.
    setOpaque (findColour (juce::ListBox::backgroundColourId).isOpaque());
    viewport->setOpaque (isOpaque());
    repaint();
}

void ZelListBox::parentHierarchyChanged()
{
    // A new parent can bring another look and feel, and with it other colours.
    colourChanged();
}

void ZelListBox::setOutlineThickness (int newThickness)
{
    outlineThickness = newThickness;
    resized();
}

void ZelListBox::setHeaderComponent (std::unique_ptr<juce::Component> newHeaderComponent)
{
    headerComponent = std::move (newHeaderComponent);
    addAndMakeVisible (headerComponent.get());
    // The qualified call runs this class's layout even if a subclass overrides resized. The
    // header's height is read there, so it must be set beforehand; a null header gives its space
    // back to the rows.
    ZelListBox::resized();
}

void ZelListBox::repaintRow (const int rowNumber) noexcept
{
    repaint (getRowPosition (rowNumber, true));
}

void ZelListBox::rowRightClicked (int) {}

juce::Image ZelListBox::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY)
{
    juce::Rectangle<int> imageArea;
    auto firstRow = getRowContainingPosition (0, viewport->getY());

    // Two extra rows cover those cut off at the top and bottom. This first pass only finds the
    // area that the dragged rows on screen occupy; selected rows further away are left out of the
    // image.
    for (int i = getNumRowsOnScreen() + 2; --i >= 0;)
    {
        if (rows.contains (firstRow + i))
        {
            if (auto* rowComp = viewport->getComponentForRowIfOnscreen (firstRow + i))
            {
                auto pos = getLocalPoint (rowComp, juce::Point<int>());

                imageArea = imageArea.getUnion ({ pos.x, pos.y, rowComp->getWidth(), rowComp->getHeight() });
            }
        }
    }

    imageArea = imageArea.getIntersection (getLocalBounds());
    imageX = imageArea.getX();
    imageY = imageArea.getY();

    // Logical pixels: no extra resolution and no display scale.
    juce::Image snapshot (juce::Image::ARGB, juce::jmax (1, imageArea.getWidth()),
                          juce::jmax (1, imageArea.getHeight()), true);

    for (int i = getNumRowsOnScreen() + 2; --i >= 0;)
    {
        if (rows.contains (firstRow + i))
        {
            if (auto* rowComp = viewport->getComponentForRowIfOnscreen (firstRow + i))
            {
                juce::Graphics g (snapshot);
                // Moves the origin to the row's place within the image, so gaps between selected
                // rows stay transparent.
                g.setOrigin (getLocalPoint (rowComp, juce::Point<int>()) - imageArea.getPosition());

                if (g.reduceClipRegion (rowComp->getLocalBounds()))
                {
                    g.beginTransparencyLayer (0.6f);
                    rowComp->paintEntireComponent (g, false);
                    g.endTransparencyLayer();
                }
            }
        }
    }

    return snapshot;
}

void ZelListBox::startDragAndDrop (const juce::MouseEvent& e, const juce::SparseSet<int>& rowsToDrag,
                                   const juce::var& dragDescription, bool allowDraggingToOtherWindows)
{
    // Without a DragAndDropContainer among the parents no drag starts.
    if (auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        int x, y;
        auto dragImage = createSnapshotOfRows (rowsToDrag, x, y);

        // The image's offset from the mouse, so it appears exactly over the rows: an image at (1,
        // 41) with the mouse at (30, 50) gives (-29, -9).
        auto p = juce::Point<int> (x, y) - e.getEventRelativeTo (this).position.toInt();
        dragContainer->startDragging (dragDescription, this, juce::ScaledImage (dragImage, 1.0),
                                      allowDraggingToOtherWindows, &p, nullptr);
    }
}
} // namespace tessan
