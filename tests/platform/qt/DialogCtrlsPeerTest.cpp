// The setup dialogs' controls through their Qt widgets, with Qt's input events on the real
// widgets: check boxes and radios that the class library checks, the combo box's list of
// thousands of items and a choice from it, the track bar, the tabs, the memo, the label's cursor,
// and captions spaced as the font's hinting spaces them.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "platform/gdi/Fonts.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "tests/platform/qt/PeerFixture.h"
#include "tests/platform/vcl/ControlInput.h"
#include "tests/support/HintedText.h"

namespace {

using peer_test::PeerTest;
using peer_test::PressKey;
using peer_test::WidgetOf;

// Sends a press and then a release at one widget-local point, synchronously through sendEvent. The
// press holds the left button and the release holds none, so the widget sees one whole left click.
// The global position is mapped from the local one.
void ClickAt(QWidget* w, QPoint at) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
  }
}

// Log collects what the tests' handlers saw, in the order they ran, for comparison at the end of a
// test.
class DialogCtrlsPeerTest : public PeerTest {
 protected:
  template <class T>
  T* Make(TWinControl* parent, TRect bounds, const char* caption = "") {
    // Form owns every control made here, whatever parent it is placed on; the caption defaults to
    // empty.
    return control_input::MakeControl<T>(Form, parent, bounds, caption);
  }
  void ShowForm() {
    Form->Show();
    Settle();
    // WidgetOf needs the form's widget to exist, so activating it comes after Show and Settle.
    QApplication::setActiveWindow(WidgetOf(Form->GetHandle()));
  }
  std::vector<std::string> Log;
};

TEST_F(DialogCtrlsPeerTest, ChecksAreTheClassLibrarysAndRadiosOfOneParentUncheckEachOther) {
  auto* box = Make<TCheckBox>(Form, Bounds(16, 16, 97, 17), "Play Sound");
  auto* slow = Make<TRadioButton>(Form, Bounds(16, 40, 113, 17), "Slow");
  auto* fast = Make<TRadioButton>(Form, Bounds(16, 60, 113, 17), "Fast");
  box->OnClick = [&](TObject*) { Log.push_back(box->GetChecked() ? "on" : "off"); };
  fast->OnClick = [&](TObject*) { Log.push_back("fast"); };
  slow->SetChecked(true);
  ShowForm();
  auto* check = WidgetOf<QCheckBox>(box);
  auto* slowWidget = WidgetOf<QRadioButton>(slow);
  auto* fastWidget = WidgetOf<QRadioButton>(fast);
  ASSERT_TRUE(check && slowWidget && fastWidget);
  EXPECT_EQ(check->text(), "Play Sound");
  EXPECT_TRUE(slowWidget->isChecked());
  // (5, 8) is near the left end and at the vertical middle of a 17-pixel-high control.
  ClickAt(check, {5, 8});
  ClickAt(fastWidget, {5, 8});
  Settle();
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(fastWidget->isChecked());
  EXPECT_FALSE(slowWidget->isChecked());
  PressKey(check, Qt::Key_Space, " ");
  Settle();
  EXPECT_FALSE(check->isChecked());
  // The box's click logs "on" and the space key logs "off". Only fast has a handler among the
  // radios, so slow losing its check logs nothing.
  EXPECT_EQ(Log, (std::vector<std::string>{"on", "fast", "off"}));
}

TEST_F(DialogCtrlsPeerTest, TheCombosListOpensWithAllItemsAndAChoiceFromItRunsOnChange) {
  auto* combo = Make<TComboBox>(Form, Bounds(8, 32, 209, 21));
  combo->GetItems()->BeginUpdate();
  // The %04d pads each number to four digits: item 2 reads "CITY 0002". BeginUpdate and EndUpdate
  // bracket all 3937 additions.
  for (int i = 0; i < 3937; ++i) combo->GetItems()->Add(Format("CITY %04d", i));
  combo->GetItems()->EndUpdate();
  combo->SetItemIndex(0);
  combo->OnChange = [&](TObject*) { Log.push_back(Format("%d", combo->GetItemIndex())); };
  ShowForm();
  auto* widget = WidgetOf<QComboBox>(combo);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isEditable());
  EXPECT_EQ(widget->currentText(), "CITY 0000");
  // Eight pixels in from the right edge, 10 down.
  ClickAt(widget, {widget->width() - 8, 10});  // the arrow
  Settle();
  ASSERT_TRUE(widget->view()->isVisible());
  EXPECT_EQ(widget->view()->model()->rowCount(), 3937);
  EXPECT_TRUE(Log.empty()) << "opening the list chooses nothing";
  // Two Downs from row 0 reach row 2, and Return chooses it. OnChange then runs once, logging
  // index 2.
  PressKey(widget->view(), Qt::Key_Down);
  PressKey(widget->view(), Qt::Key_Down);
  PressKey(widget->view(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Log, std::vector<std::string>{"2"});
  EXPECT_EQ(combo->GetText(), "CITY 0002");
  EXPECT_EQ(widget->currentText(), "CITY 0002");
}

TEST_F(DialogCtrlsPeerTest, TheTrackBarTabsMemoAndLabelShowTheirState) {
  auto* bar = Make<TTrackBar>(Form, Bounds(8, 16, 249, 25));
  // The maximum is set before the position, so a position of 256 is within range.
  bar->SetMax(256);
  bar->SetPosition(256);
  bar->SetFrequency(5);
  bar->OnChange = [&](TObject*) { Log.push_back(std::to_string(bar->GetPosition())); };
  auto* pages = Make<TPageControl>(Form, Bounds(8, 48, 280, 140));
  for (const char* caption : {"Settings", "Display"}) {
    auto* sheet = new TTabSheet(Form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  auto* memo = Make<TMemo>(pages->GetPages(1), Bounds(8, 8, 200, 40));
  memo->SetBorderStyle(bsNone);
  memo->GetLines()->Add("first line");
  memo->GetLines()->Add("second line");
  auto* link = Make<TLabel>(Form, Bounds(200, 8, 50, 13), "link");
  link->SetCursor(crHandPoint);
  ShowForm();
  auto* slider = WidgetOf<QSlider>(bar);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->maximum(), 256);
  EXPECT_EQ(slider->value(), 256);
  EXPECT_EQ(slider->tickInterval(), 5);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  // One Left step takes the value from 256 to 255, and OnChange logs it.
  PressKey(slider, Qt::Key_Left);
  Settle();
  EXPECT_EQ(slider->value(), 255);
  // Jumps straight to the minimum, 0, which is logged as the second change.
  slider->triggerAction(QAbstractSlider::SliderToMinimum);  // as a drag to the left end does
  Settle();
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"255", "0"}));

  auto* tabs = WidgetOf<QTabWidget>(pages);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Display");
  // The second sheet's widget stays hidden until its tab is clicked.
  QWidget* second = WidgetOf(pages->GetPages(1)->GetHandle());
  EXPECT_FALSE(second->isVisible());
  // Clicks the centre of tab 1's rectangle on the tab bar itself, not on the tab widget.
  ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
  Settle();
  EXPECT_EQ(pages->GetActivePageIndex(), 1);
  EXPECT_TRUE(second->isVisible());
  auto* note = WidgetOf<QPlainTextEdit>(memo);
  ASSERT_NE(note, nullptr);
  // The memo's two lines come back joined by one newline, with no trailing one.
  EXPECT_EQ(note->toPlainText(), "first line\nsecond line");
  // bsNone must reach the widget as no frame at all.
  EXPECT_EQ(note->frameShape(), QFrame::NoFrame);

  QWidget* form = WidgetOf(Form->GetHandle());
  // (205, 12) lies inside the label's bounds, x 200 to 250 and y 8 to 21. The move goes to the
  // form's widget, whose cursor shape is then checked.
  QMouseEvent move(QEvent::MouseMove, QPointF(205, 12), form->mapToGlobal(QPointF(205, 12)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &move);
  Settle();
  EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
}

// A note's lines are broken for the font it was written in: one a few per cent wider in the
// installed font keeps its break; one far too wide still wraps.
TEST_F(DialogCtrlsPeerTest, AMemoLineSlightlyTooWideKeepsItsBreak) {
  TFont font;
  font.SetName("MS Sans Serif");
  font.SetHeight(-11);
  // The font is set on the form before the memos are made.
  Form->SetFont(&font);
  const QString slightly = "You may setting Gamma level when screensaver ";
  auto* note = Make<TMemo>(Form, Bounds(16, 64, 233, 105));
  note->SetBorderStyle(bsNone);
  note->GetLines()->Add(slightly.toStdString());
  note->GetLines()->Add("is running. ");
  auto* wide = Make<TMemo>(Form, Bounds(16, 64, 150, 40));
  wide->GetLines()->Add(slightly.toStdString());
  ShowForm();
  auto* shown = WidgetOf<QPlainTextEdit>(note);
  ASSERT_NE(shown, nullptr);
  // A precondition: the trimmed line must really be wider than 231 pixels in the installed font,
  // or the two-line checks below would show nothing.
  ASSERT_GT(QFontMetrics(shown->font()).horizontalAdvance(slightly.trimmed()), 231) << "the line fits as it is";
  EXPECT_EQ(shown->document()->blockCount(), 2);
  // One line per block: the slightly-too-wide line keeps its own break and does not wrap.
  EXPECT_EQ(shown->document()->lineCount(), 2);
  auto* wrapped = WidgetOf<QPlainTextEdit>(wide);
  // At 150 pixels the same text wraps, so the document has more lines than blocks.
  EXPECT_GT(wrapped->document()->lineCount(), wrapped->document()->blockCount());
}

// The dialogs' captions in their face at 8 points as FreeType hints it for one bit a pixel: each
// letter's ink at the whole-pixel hinted advances before it, so no gap opens inside a word, and
// no pair of letters kerned closer.
TEST_F(DialogCtrlsPeerTest, CaptionLettersSitWhereTheFontsHintingPutsThem) {
  constexpr const char* kFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  // The comparison is against kFile, so it only holds when MS Sans Serif resolves to that family.
  ASSERT_EQ(gdi::InstalledFamily("MS Sans Serif"), "Liberation Sans");
  TFont font;
  font.SetName("MS Sans Serif");
  font.SetHeight(-11);
  Form->SetFont(&font);
  auto* radio = Make<TRadioButton>(Form, Bounds(8, 8, 280, 17));
  ShowForm();
  auto* widget = WidgetOf<QRadioButton>(radio);
  ASSERT_NE(widget, nullptr);
  // Sets the caption and settles, then grabs the widget. Each pixel becomes '#' when its RGB is
  // exactly black (alpha ignored) and '.' otherwise, one text row per image row.
  const auto shown = [&](std::string_view text) {
    radio->SetCaption(AnsiString(text));
    Settle();
    const QImage image = widget->grab().toImage();
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) rows += (image.pixel(x, y) & 0xFFFFFF) == 0 ? '#' : '.';
      rows += '\n';
    }
    return rows;
  };
  // Renders the same text straight from the font file at 11 pixels, as a picture of the same kind
  // for the comparison below.
  const auto hinted = [&](std::string_view text) { return hinted_text::Picture(kFile, 11, text, 2, 16, 300, 24); };
  for (const std::string_view caption :
       {"Keybord and Mouse", "Keybord only (ESC key)", "OK", "Time of Day", "AVA Type"}) {
    SCOPED_TRACE(caption);
    // Both sides measure each letter's ink from the first ink, so only the letters' spacing must
    // match, not where the caption starts.
    EXPECT_EQ(hinted_text::Describe(hinted_text::FromFirstInk(hinted_text::InkOfEachLetter(caption, shown))),
              hinted_text::Describe(hinted_text::FromFirstInk(hinted_text::InkOfEachLetter(caption, hinted))));
  }
}

}  // namespace
