// The print window: the list of snapshots, its order, and one page printed to PDF.

#include "mainwindow/print_layout.h"
#include "mainwindow/ui/print_form.h"
#include "mainwindow/ui/print_grid.h"
#include "tests/mainwindow/external_tools.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/scale_pane_check.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/mainwindow/ui/snapshot_texts.h"
#include "tests/support/text_recorder.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

namespace calidarix {
namespace {

using test::FileWindow;

class PrintWindow : public FileWindow {
protected:
  TCalidarix &StartWithPrintForm() {
    TCalidarix &w = Start();
    form = std::make_unique<TPrintForm>();
    PrintForm = form.get();
    return w;
  }
  void TearDown() override {
    PrintForm = nullptr;
    form.reset();
    FileWindow::TearDown();
  }
  // A snapshot of the demo image in a palette slot, so that the entries can be told apart.
  void AddInSlot(int slot) {
    window->PalChange(slot);
    form->AddBtn->click();
  }
  std::unique_ptr<TPrintForm> form;
};

// Reads a printed page back: the page drawn at kPageDpi, and every picture of the print list found
// stretched over its cell of the layout that the print window uses for such a sheet, in the list's
// order. A cell must look like its own picture and unlike the picture of the cell after it, so that
// pictures printed out of order or left out show.
constexpr int kPageDpi = 60;
void ExpectPicturesPrintedInTheirCells(const QString &pdf, const QString &stem, bool landscape, bool comments,
                                       const std::vector<QImage> &pictures, std::size_t printed) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(stem + QStringLiteral("-layout.pdf"));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  const TPrintLayout layout = ComputePrintLayout(comments, landscape, printer.width(), printer.height(),
                                                 static_cast<int>(pictures.size()));
  ASSERT_EQ(std::min(pictures.size(), layout.Cells.size()), printed);
  const test::RenderedPage page = test::RenderPdfPage(pdf, kPageDpi, stem);
  if (!page.Installed)
    GTEST_SKIP() << "pdftoppm is not installed";
  ASSERT_FALSE(page.Page.isNull()) << page.Output.toStdString();
  ASSERT_EQ(page.Page.width() > page.Page.height(), landscape);
  const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
  const double perPixel = 72.0 / printer.resolution();
  const auto points = [&](const QRect &cell) {
    return QRectF(paper.left() + cell.left() * perPixel, paper.top() + cell.top() * perPixel,
                  cell.width() * perPixel, cell.height() * perPixel);
  };
  for (std::size_t i = 0; i < printed; ++i) {
    SCOPED_TRACE(testing::Message() << "picture " << i + 1);
    const test::PictureDifference own =
        test::ComparePrintedCell(page.Page, kPageDpi, points(layout.Cells[i]), pictures[i]);
    EXPECT_TRUE(own.SameSize) << own;
    EXPECT_LT(own.Mean, 12.0) << own;
    if (i + 1 < pictures.size() && pictures[i + 1] != pictures[i]) {
      const test::PictureDifference next =
          test::ComparePrintedCell(page.Page, kPageDpi, points(layout.Cells[i]), pictures[i + 1]);
      EXPECT_GT(next.Mean, own.Mean + 20.0) << "like its own picture: " << own << "; like the next: " << next;
    }
  }
  // No picture outside the cells: the sheet holds nothing else but the comment lines.
  QImage rest = page.Page.convertToFormat(QImage::Format_RGB32);
  {
    QPainter blank(&rest);
    const double perPoint = kPageDpi / 72.0;
    for (const QRect &cell : layout.Cells) {
      const QRectF at = points(cell);
      blank.fillRect(
          QRectF(at.left() * perPoint, at.top() * perPoint, at.width() * perPoint, at.height() * perPoint)
              .adjusted(-2, -2, 2, 2),
          Qt::white);
    }
    if (comments) {
      const QRectF at = points(layout.CommentArea);
      blank.fillRect(
          QRectF(at.left() * perPoint, at.top() * perPoint, at.width() * perPoint, at.height() * perPoint)
              .adjusted(-2, -2, 2, 2),
          Qt::white);
    }
  }
  int inked = 0;
  for (int y = 0; y < rest.height(); ++y)
    for (int x = 0; x < rest.width(); ++x)
      inked += rest.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
  EXPECT_EQ(inked, 0);
}

TEST_F(PrintWindow, AddingAndDeletingKeepTheCaptionAndThePrintButtonInStep) {
  StartWithPrintForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Print"));
  EXPECT_FALSE(form->PrintBtn->isEnabled());
  EXPECT_FALSE(form->RichEdit->isEnabled());
  AddInSlot(0);
  AddInSlot(1);
  EXPECT_EQ(form->PrintImageCount, 2);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Print 2 image(s)"));
  EXPECT_TRUE(form->PrintBtn->isEnabled());
  EXPECT_EQ(form->PrintDG->ColCount(), 2);
  EXPECT_EQ(form->PrintDG->Col(), 1);
  EXPECT_EQ(form->PrintImages[0].size(), QSize(576, 434));
  // The snapshot added is left on the clipboard, as the copy command leaves it.
  EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
              form->PrintImages[1].convertToFormat(QImage::Format_RGB32));
  form->PrintDG->SetCol(0);
  form->DeleteBtn->click();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Print 1 image(s)"));
  form->PrintDGKeyDown(Qt::Key_Delete);
  EXPECT_EQ(form->PrintImageCount, 0);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Print"));
  EXPECT_FALSE(form->PrintBtn->isEnabled());
  EXPECT_EQ(form->PrintDG->ColCount(), 1);
  form->PrintDGKeyDown(Qt::Key_Delete); // nothing left to delete
  EXPECT_EQ(form->PrintImageCount, 0);
}

TEST_F(PrintWindow, DraggingTheThirdOntoTheFirstExchangesThem) {
  StartWithPrintForm();
  for (int slot : {0, 1, 2})
    AddInSlot(slot);
  const QImage first = form->PrintImages[0];
  const QImage second = form->PrintImages[1];
  const QImage third = form->PrintImages[2];
  ASSERT_NE(first, third);
  form->PrintDGColumnMoved(2, 0);
  EXPECT_EQ(form->PrintImages[0], third);
  EXPECT_EQ(form->PrintImages[1], second);
  EXPECT_EQ(form->PrintImages[2], first);
}

TEST_F(PrintWindow, TwoSnapshotsPrintToAOnePagePdf) {
  StartWithPrintForm();
  AddInSlot(0);
  AddInSlot(1);
  form->CommentCB->click();
  form->RichEdit->setPlainText(QStringLiteral("Pump 3\nEast side"));
  const QString pdf = Path("two.pdf");
  dialogs->PrintAnswers.push_back({pdf, false});
  form->PrintDGKeyDown(Qt::Key_Space);
  EXPECT_EQ(dialogs->PrintsAsked, 1);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  ASSERT_TRUE(QFileInfo::exists(pdf));
  const test::ToolRun info = test::RunTool(QStringLiteral("pdfinfo"), {pdf});
  if (!info.Installed)
    GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.Output.toStdString();
  EXPECT_TRUE(info.Output.contains(QStringLiteral("A4"))) << info.Output.toStdString();
  const test::ToolRun render = test::RunTool(
      QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), pdf, Path("two")});
  ASSERT_EQ(render.ExitCode, 0) << render.Output.toStdString();
  const QImage page(Path("two.png"));
  ASSERT_FALSE(page.isNull());
  // Both cells of the upper half carry a picture, the lower half only the comment lines.
  const auto colourful = [&](double xmm, double ymm) {
    const QColor c = page.pixelColor(static_cast<int>(xmm / 210.0 * page.width()),
                                     static_cast<int>(ymm / 297.0 * page.height()));
    return c != QColor(Qt::white);
  };
  EXPECT_TRUE(colourful(57, 40));
  EXPECT_TRUE(colourful(152, 40));
  EXPECT_FALSE(colourful(150, 250));
  ExpectPicturesPrintedInTheirCells(pdf, Path("two-read"), false, true, form->PrintImages, 2);
}

TEST_F(PrintWindow, ThePrintedScalePaneHoldsWholeTemperatures) {
  TCalidarix &w = StartWithPrintForm();
  ASSERT_TRUE(test::WriteHotThermogram(Path("hot.dtv")));
  ASSERT_TRUE(w.OpenInView(Path("hot.dtv")));
  w.BMPLook = 3;
  form->AddBtn->click();
  ASSERT_EQ(form->PrintImageCount, 1);
  const QImage picture = form->PrintImages[0].convertToFormat(QImage::Format_RGB32);
  test::ExpectScalePaneTextsWhole(picture, "Max", "655.3", "Min", "-20");

  // The page as the printer gets it, on a page whose one cell is exactly the picture's size, so that
  // the page shows the picture's pixels as they are.
  int pageW = 0;
  int pageH = 0;
  for (int pw = picture.width(); pw < 2 * picture.width() && pageW == 0; ++pw)
    if (ComputePrintLayout(true, false, pw, 2000, 1).Cells.at(0).width() == picture.width())
      pageW = pw;
  for (int ph = 2 * picture.height(); ph < 4 * picture.height() && pageH == 0; ++ph)
    if (ComputePrintLayout(true, false, 1000, ph, 1).Cells.at(0).height() == picture.height())
      pageH = ph;
  ASSERT_GT(pageW, 0);
  ASSERT_GT(pageH, 0);
  const TPrintLayout layout = ComputePrintLayout(true, false, pageW, pageH, 1);
  ASSERT_EQ(layout.Cells.at(0).size(), picture.size());
  QImage page(pageW, pageH, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    PaintPrintPage(painter, layout, form->PrintImages, {}, 96.0);
  }
  test::ExpectScalePaneTextsWhole(page.copy(layout.Cells[0]), "Max", "655.3", "Min", "-20");
}

TEST_F(PrintWindow, EveryTextOfThePrintedPicturesStandsWholeInItsBox) {
  TCalidarix &w = StartWithPrintForm();
  const QString widest = test::WriteWidestThermogram(dir.path());
  ASSERT_FALSE(widest.isEmpty());
  ASSERT_TRUE(w.OpenInView(widest));
  for (int look : {3, 2, 1}) {
    w.BMPLook = look;
    form->AddBtn->click();
  }
  ASSERT_EQ(form->PrintImageCount, 3);
  w.BMPLook = 3;
  test::ExpectScalePaneTextsWholeInBoxes(w, form->PrintImages[0]);
  w.BMPLook = 2;
  test::ExpectInfoLinesWholeInTheImage(w, form->PrintImages[1], form->PrintImages[2]);
}

TEST_F(PrintWindow, TheCommentLinesOfAPrintedPageStandWholeInTheirHalf) {
  StartWithPrintForm();
  form->AddBtn->click();
  form->CommentCB->click();
  // Lines wider than a page holds: one word longer than a line, words that make several lines, and
  // a short line after them.
  QStringList words;
  for (int i = 0; i < 40; ++i)
    words << QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0'));
  const QString comment = QString(200, QLatin1Char('W')) + QLatin1Char('\n') + words.join(QLatin1Char(' ')) +
                          QStringLiteral("\nEnd");
  form->RichEdit->setPlainText(comment);
  QString whole = comment;
  whole.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));

  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "sideways" : "upright");
    // The page as the print window sets its printer up.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("layout.pdf"));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const TPrintLayout layout = ComputePrintLayout(true, landscape, printer.width(), printer.height(), 1);
    ASSERT_TRUE(QRect(0, 0, printer.width(), printer.height()).contains(layout.CommentArea));

    // The lines as the page paints them.
    test::TextRecorder page(QSize(printer.width(), printer.height()));
    {
      QPainter painter(&page);
      PaintPrintPage(painter, layout, form->PrintImages, comment.split(QLatin1Char('\n')),
                     QGuiApplication::primaryScreen()->logicalDotsPerInch());
    }
    test::ExpectTextsWholeInBoxes(page.Items(), {layout.CommentArea}, QStringLiteral("comment"));
    EXPECT_GT(page.Items().size(), 4u) << "the long lines go on below";
    EXPECT_EQ(page.Texts().join(QString()).remove(QLatin1Char(' ')).toStdString(), whole.toStdString());

    // The same lines in the printed file, as a reader of it finds their words, in points from the
    // sheet's corner.
    const QString pdf = Path(landscape ? "sideways.pdf" : "upright.pdf");
    dialogs->PrintAnswers.push_back({pdf, landscape});
    form->PrintBtn->click();
    ASSERT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
    const test::ToolRun text =
        test::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!text.Installed)
      GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(text.ExitCode, 0) << text.Output.toStdString();
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    const double perPixel = 72.0 / printer.resolution();
    const QRectF area(paper.left() + layout.CommentArea.left() * perPixel,
                      paper.top() + layout.CommentArea.top() * perPixel,
                      layout.CommentArea.width() * perPixel, layout.CommentArea.height() * perPixel);
    const double slack = 0.25; // points: the reader's rounding of glyph boxes
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QString read;
    for (const QRegularExpressionMatch &m : word.globalMatch(text.Output)) {
      const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
      EXPECT_TRUE(area.adjusted(-slack, -slack, slack, slack).contains(box))
          << m.captured(5).toStdString() << " at x " << box.left() << " .. " << box.right() << ", y "
          << box.top() << " .. " << box.bottom() << "; the comment area x " << area.left() << " .. "
          << area.right() << ", y " << area.top() << " .. " << area.bottom();
      read += m.captured(5);
    }
    EXPECT_EQ(read.toStdString(), whole.toStdString());
  }
}

TEST_F(PrintWindow, TenPicturesAreRefusedAndNineOnAPageOfEightPrintEightAndSaySo) {
  StartWithPrintForm();
  // In the palette slots in turn, so that each picture but the ninth differs from the one before.
  for (int i = 0; i < 10; ++i)
    AddInSlot(i % 8);
  dialogs->PrintAnswers.push_back({Path("ten.pdf"), false});
  form->PrintBtn->click();
  EXPECT_EQ(dialogs->PrintsAsked, 0); // refused before the print dialog
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("at most 9"))) << dialogs->Errors[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("ten.pdf")));

  // Nine on a landscape page with comments: that layout holds eight, which are printed; the window says
  // that the ninth was left out.
  form->DeleteBtn->click();
  form->CommentCB->click();
  const QString eight = Path("eight.pdf");
  dialogs->PrintAnswers.front() = {eight, true};
  form->PrintBtn->click();
  EXPECT_EQ(dialogs->PrintsAsked, 1);
  EXPECT_EQ(dialogs->Errors.size(), 1);
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].contains(QStringLiteral("picture 9")))
      << dialogs->Messages[0].toStdString();
  EXPECT_TRUE(dialogs->Messages[0].contains(QStringLiteral("left out")))
      << dialogs->Messages[0].toStdString();
  ASSERT_TRUE(QFileInfo::exists(eight));
  const test::ToolRun render = test::RunTool(
      QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), eight, Path("eight")});
  if (!render.Installed)
    GTEST_SKIP() << "pdftoppm is not installed";
  ASSERT_EQ(render.ExitCode, 0) << render.Output.toStdString();
  const QImage page(Path("eight.png"));
  ASSERT_FALSE(page.isNull());
  ASSERT_GT(page.width(), page.height()) << "a sideways sheet";
  // The share of a rectangle of the sheet (in millimetres) that is not white.
  const auto inked = [&](double left, double top, double right, double bottom) {
    const QRect r(
        QPoint(static_cast<int>(left / 297.0 * page.width()), static_cast<int>(top / 210.0 * page.height())),
        QPoint(static_cast<int>(right / 297.0 * page.width()),
               static_cast<int>(bottom / 210.0 * page.height())));
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        count += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    return static_cast<double>(count) / (r.width() * r.height());
  };
  // Two columns of four cells in the left half, each filled by its picture; the right half holds the
  // comment lines (none here).
  for (const auto &[left, right] : {std::pair{12.0, 73.0}, std::pair{78.0, 139.0}})
    for (const auto &[top, bottom] :
         {std::pair{5.0, 51.25}, std::pair{56.25, 102.5}, std::pair{107.5, 153.75}, std::pair{158.75, 205.0}})
      EXPECT_GT(inked(left + 2, top + 2, right - 2, bottom - 2), 0.5)
          << "the cell at " << left << ", " << top;
  EXPECT_EQ(inked(150.0, 5.0, 290.0, 205.0), 0.0);
  ExpectPicturesPrintedInTheirCells(eight, Path("eight-read"), true, true, form->PrintImages, 8);

  // Without comments a landscape sheet takes the upright grid of nine, with nothing left out.
  form->CommentCB->click();
  dialogs->PrintAnswers.push_back({Path("nine.pdf"), true});
  form->PrintBtn->click();
  EXPECT_EQ(dialogs->Errors.size(), 1);
  EXPECT_EQ(dialogs->Messages.size(), 1);
  ExpectPicturesPrintedInTheirCells(Path("nine.pdf"), Path("nine"), true, false, form->PrintImages, 9);
}

TEST_F(PrintWindow, ThePrintButtonShowsAndHidesTheWindowUnderTheMainWindow) {
  TCalidarix &w = StartWithPrintForm();
  auto *button = w.findChild<QToolButton *>(QStringLiteral("PrintSB"));
  button->click();
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(w.FPrintFormShown);
  w.findChild<QAction *>(QStringLiteral("Print1"))->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(button->isChecked());
  button->click();
  form->close();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(w.FPrintFormShown);
}

} // namespace
} // namespace calidarix
