/*
 * Feeds a list box made-up mouse events, key presses and direct calls, then checks its selection,
 * hovered row, row components, drag image and scroll position. The fixture ties a recording model
 * to a recording subclass of the list, so a test can tell whether a click reached the model, the
 * right-click hook or neither. Rows are 22 pixels high in a view of 110, and expected positions
 * are worked out from those numbers. Row components are reached through a lookup that throws when
 * the row has none.
 */
#include "ui/ZelListBox.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
class Model : public juce::ListBoxModel
{
public:
    // Read by the list when it updates its content, so a test that changes rows must call
    // updateContent() before it relies on the new count.
    int getNumRows() override { return rows; }
    void paintListBoxItem (int, juce::Graphics& g, int, int, bool) override
    {
        // A flat opaque red lets the drag image test read the colour and the applied opacity from
        // a single pixel.
        g.fillAll (juce::Colours::red);
    }
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { clicked.add (row); }
    void selectedRowsChanged (int) override { ++selectionChanges; }
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { return "rows"; }

    int rows = 20;
    juce::Array<int> clicked;
    int selectionChanges = 0;
};

class List : public tessan::ZelListBox
{
public:
    explicit List (Model& m)
        : tessan::ZelListBox ("list", &m)
    {
    }
    void rowRightClicked (int row) override { rightClicked.add (row); }
    juce::Array<int> rightClicked;
};

// Passes the same component as event target and originator, with press time equal to event time,
// one click and no drag. The point (5, 5) lies within a 22-pixel row.
juce::MouseEvent eventOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (5.0f, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

class ZelListBoxTest : public ::testing::Test
{
protected:
    ZelListBoxTest()
    {
        list.setBounds (0, 0, 200, 110); // five rows of 22
        list.setVisible (true);
        list.updateContent();
    }

    tessan::ZelListBox::RowComponent& row (int r)
    {
        auto* c = list.getListViewport().getComponentForRowIfOnscreen (r);
        if (c == nullptr)
            throw std::runtime_error ("row not on screen");
        return *c;
    }

    int viewY() const { return list.getViewport()->getViewPositionY(); }

    // Must stay above the list, which receives its address on construction; members are destroyed
    // in reverse order, so the model outlives the list.
    Model model;
    List list{ model };
};
} // namespace

TEST_F (ZelListBoxTest, ARightPressCallsOnlyRowRightClickedAndAMiddlePressNothing)
{
    list.selectRow (0);
    const int changes = model.selectionChanges;

    row (3).mouseDown (eventOn (row (3), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    row (3).mouseUp (eventOn (row (3), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (list.rightClicked, juce::Array<int> ({ 3 }));
    EXPECT_EQ (list.getLastRowSelected(), 0);
    EXPECT_EQ (model.selectionChanges, changes);
    EXPECT_TRUE (model.clicked.isEmpty());

    row (4).mouseDown (eventOn (row (4), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)));
    row (4).mouseUp (eventOn (row (4), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)));
    EXPECT_EQ (list.rightClicked.size(), 1);
    EXPECT_EQ (list.getLastRowSelected(), 0);
    EXPECT_TRUE (model.clicked.isEmpty());

    // The left button selects and reports as JUCE's list does.
    row (2).mouseDown (eventOn (row (2), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (list.getLastRowSelected(), 2);
    EXPECT_EQ (model.clicked, juce::Array<int> ({ 2 }));
}

TEST_F (ZelListBoxTest, TheDownKeyWithNothingSelectedSelectsRowOneAsDoesItFromRowZero)
{
    ASSERT_EQ (list.getLastRowSelected(), -1);
    // With -1 as the last row, a plain step of one would land on row 0; the expected result is row
    // 1, as if row 0 had been selected.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getLastRowSelected(), 1);

    list.selectRow (0);
    list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getLastRowSelected(), 1);

    list.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (list.getLastRowSelected(), 0) << "up is JUCE's";
    list.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (list.getLastRowSelected(), 19);
    list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getLastRowSelected(), 19) << "the last row stays";
}

TEST_F (ZelListBoxTest, HoveredRowFollowsTheMouseRowByRowRepaintingEachChangedRow)
{
    auto& counter1 = RepaintCounter::attachTo (row (1));
    auto& counter2 = RepaintCounter::attachTo (row (2));
    EXPECT_EQ (list.hoveredRow, -1);

    row (1).mouseEnter (eventOn (row (1), {}));
    EXPECT_EQ (list.hoveredRow, 1);
    EXPECT_EQ (counter1.count, 1);
    row (1).mouseExit (eventOn (row (1), {}));
    EXPECT_EQ (list.hoveredRow, -1);
    row (2).mouseEnter (eventOn (row (2), {}));
    EXPECT_EQ (list.hoveredRow, 2);
    // One repaint on entering and one on leaving; entering row 2 must not repaint row 1 a third
    // time.
    EXPECT_EQ (counter1.count, 2);
    EXPECT_EQ (counter2.count, 1);
    row (2).mouseExit (eventOn (row (2), {}));
    EXPECT_EQ (list.hoveredRow, -1);
    EXPECT_EQ (counter2.count, 2);
}

TEST_F (ZelListBoxTest, TheViewportKeepsVisibleRowsPlusTwoFromTheFirstVisibleRow)
{
    auto& viewport = list.getListViewport();
    EXPECT_EQ (viewport.getNumRowComponents(), 5 + 2);
    // Offset 71 cuts into row 3, which spans 66 to 88. The view then ends at 181, inside row 8, so
    // rows 3 to 8 show at least in part and row 9 is the one spare among the seven components.
    viewport.setViewPosition (0, 3 * 22 + 5);
    EXPECT_EQ (viewport.getNumRowComponents(), 7);
    EXPECT_EQ (viewport.getComponentForRowIfOnscreen (2), nullptr) << "JUCE would keep the row above";
    for (int r = 3; r <= 9; ++r)
    {
        auto* c = viewport.getComponentForRowIfOnscreen (r);
        ASSERT_NE (c, nullptr) << r;
        EXPECT_EQ (c->row, r);
        EXPECT_EQ (c->getBounds(),
                   juce::Rectangle<int> (0, r * 22, viewport.getViewedComponent()->getWidth(), 22));
        EXPECT_EQ (list.getRowNumberOfComponent (c), r);
    }
    EXPECT_EQ (viewport.getComponentForRowIfOnscreen (10), nullptr);
}

TEST_F (ZelListBoxTest, TheDragImageHoldsTheRowsAtLogicalPixels60PercentOpaque)
{
    list.setTransform (juce::AffineTransform::scale (2.0f)); // JUCE would double the image again
    list.setMultipleSelectionEnabled (true);
    list.selectRow (1);
    // The last argument keeps row 1 selected, giving two adjacent rows for the image.
    list.selectRow (2, false, false);
    int x = -1, y = -1;
    const auto image = list.createSnapshotOfRows (list.getSelectedRows(), x, y);
    const int rowWidth = list.getViewport()->getViewedComponent()->getWidth();
    EXPECT_EQ (x, 0);
    EXPECT_EQ (y, 22);
    EXPECT_EQ (image.getWidth(), rowWidth);
    EXPECT_EQ (image.getHeight(), 44);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    // y = 30 falls in the second row of the image, row 2. Its alpha should be near 0.6 * 255 =
    // 153, while red reads 255 because getPixelAt() returns the colour without premultiplied
    // alpha.
    const auto pixel = image.getPixelAt (10, 30);
    EXPECT_NEAR (pixel.getAlpha(), 0.6 * 255, 2);
    EXPECT_EQ (pixel.getRed(), 255);
}

TEST_F (ZelListBoxTest, SelectRowInternalAndScrollToEnsureRowIsOnscreenScrollAsJuceDoes)
{
    model.rows = 100;
    list.updateContent();

    // A row a page or more below the last selection becomes the top row.
    list.selectRowInternal (0, false, true, false);
    list.selectRowInternal (20, false, true, false);
    EXPECT_EQ (viewY(), 20 * 22);

    // Near the end the top row is limited so that the view does not pass the end.
    list.selectRowInternal (98, false, true, false);
    // Row 98 would start at 2156, but 100 rows make 2200 pixels and the last full view starts at
    // 2200 - 110 = 2090.
    EXPECT_EQ (viewY(), 100 * 22 - 110);

    // A mouse click only brings the row in at the bottom.
    list.selectRowInternal (10, false, true, false);
    EXPECT_EQ (viewY(), 10 * 22) << "above the view: it becomes the top row";
    list.selectRowInternal (30, false, true, true);
    // Row 30 ends at 31 * 22 = 682, so an offset of 572 puts its lower edge on the lower edge of
    // the view.
    EXPECT_EQ (viewY(), 31 * 22 - 110);

    list.scrollToEnsureRowIsOnscreen (5);
    EXPECT_EQ (viewY(), 5 * 22);
    list.scrollToEnsureRowIsOnscreen (7);
    EXPECT_EQ (viewY(), 5 * 22) << "on screen: no scroll";
    list.scrollToEnsureRowIsOnscreen (12);
    EXPECT_EQ (viewY(), 13 * 22 - 110) << "below the view: it becomes the bottom row";
}
