#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "Fonts.h"
#include "Platform.h"
#include "Scheme.h"
#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "VectorIcon.h"
#include "WindowTest.h"

namespace {

const std::string kShippedScheme = std::string(JOV_DATA) + "/C.hgl";

constexpr int kLanguageStyle = FirstKeywordStyle;     // first group of C.hgl
constexpr int kMissionStyle = FirstKeywordStyle + 1;  // second group of C.hgl

long send(const ScintillaEditor& editor, unsigned int message, unsigned long wParam = 0,
          long lParam = 0)
{
    return editor.sci(message, wParam, lParam);
}

// The component's styles, one number per byte of its UTF-8 text.
int styleAt(const ScintillaEditor& editor, size_t position)
{
    return int(send(editor, QsciScintillaBase::SCI_GETSTYLEAT, position));
}

void setUtf8Text(ScintillaEditor& editor, const std::string& utf8)
{
    editor.setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

void colouriseAll(ScintillaEditor& editor)
{
    send(editor, QsciScintillaBase::SCI_COLOURISE, 0, -1);
}

std::string appErrorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

// 0xRRGGBB as the component keeps colours (red in the low byte).
long componentColour(int rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// An editor on its own, shown, with the highlighter and a scheme.
struct ShownEditor {
    ShownEditor(const Scheme& scheme, QSize size)
    {
        auto* highlighter = new SchemeHighlighter(&view);
        view.setLexer(highlighter);
        highlighter->setScheme(scheme);
        view.resize(size);
        view.show();
    }
    ScintillaEditor view;
};

// Lines [first, last] hold the styles one pass from the top gives; the first
// byte that does not is reported.
bool stylesFromTheTop(ScintillaEditor& view, const SchemeTokenizer& tokenizer, long first,
                      long last, const char* step)
{
    const long lines = send(view, QsciScintillaBase::SCI_GETLINECOUNT);
    last = std::min(lines - 1, last);
    CarriedState state = CarriedState::Normal;
    for (long line = 0; line <= last; ++line) {
        const long from = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long end = send(view, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        std::string bytes(size_t(end - from) + 1, '\0');
        view.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, end, bytes.data());
        bytes.resize(size_t(end - from));
        const LineStyling styling = tokenizer.styleLine(bytes, state);
        state = styling.endState;
        if (line < first) continue;
        for (const StyleRun& run : styling.runs)
            for (size_t k = 0; k < run.length; ++k) {
                const int style = styleAt(view, size_t(from) + run.start + k);
                if (style != run.style) {
                    qWarning("%s: line %ld, byte %zu: style %d, not %d", step, line, run.start + k,
                             style, run.style);
                    return false;
                }
            }
    }
    return true;
}

}  // namespace

class SchemeTest : public WindowTest {
    Q_OBJECT

    // A bare editor with a highlighter, for the styling rules.
    std::unique_ptr<ScintillaEditor> editor;
    SchemeHighlighter* highlighter = nullptr;

    // The main window, for the wiring.
    QTemporaryDir folder;

    void makeWindow()
    {
        openWindow({.show = false});
        form->resize(800, 600);
    }

    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        Platform::writeFile(path, bytes);
        return path;
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        editor = std::make_unique<ScintillaEditor>();
        highlighter = new SchemeHighlighter(editor.get());
        editor->setLexer(highlighter);
    }

    void cleanup()
    {
        if (dialogs) QVERIFY2(dialogs->done(), dialogs->problems().c_str());
        closeWindow();
        editor.reset();
    }

    void eachKindOfTokenGetsItsStyle()
    {
        highlighter->setScheme(readSchemeFile(kShippedScheme));
        // "é" takes two bytes in the component; the styles after it must
        // still line up.
        const std::string text =
            "if (x == 12) Spawn(\"a\\\"b\"); // note if\n"
            "caf\xC3\xA9 Ship /* if\n"
            "while */ while\n";
        setUtf8Text(*editor, text);
        colouriseAll(*editor);

        struct Expect {
            std::string word;
            size_t occurrence;
            int style;
        };
        const Expect expected[] = {
            {"if", 0, kLanguageStyle}, {"(", 0, SymbolStyle},        {"==", 0, SymbolStyle},
            {"12", 0, NumberStyle},    {"Spawn", 0, kMissionStyle},  {"\"a", 0, StringStyle},
            {"b\"", 0, StringStyle},   {"// note", 0, CommentStyle}, {"if", 1, CommentStyle},
            {"caf", 0, DefaultStyle},  {"Ship", 0, kMissionStyle},   {"/*", 0, CommentStyle},
            {"if", 2, CommentStyle},   {"while", 0, CommentStyle},   {"while", 1, kLanguageStyle},
        };
        for (const Expect& e : expected) {
            size_t at = text.find(e.word);
            for (size_t n = 0; n < e.occurrence; ++n) at = text.find(e.word, at + 1);
            QVERIFY2(at != std::string::npos, e.word.c_str());
            for (size_t i = 0; i < e.word.size(); ++i)
                QVERIFY2(styleAt(*editor, at + i) == e.style,
                         qPrintable(QString("\"%1\" #%2, byte %3: style %4, expected %5")
                                        .arg(e.word.c_str())
                                        .arg(e.occurrence)
                                        .arg(i)
                                        .arg(styleAt(*editor, at + i))
                                        .arg(e.style)));
        }
    }

    // On a dark desktop the scheme's dark looks, the caret and the margins
    // with them; back on a light one, the light looks exactly.
    void aDarkDesktopTakesTheSchemesDarkLooks()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        highlighter->setScheme(scheme);
        const long lightCaret = send(*editor, QsciScintillaBase::SCI_GETCARETFORE);
        const long lightEdge = send(*editor, QsciScintillaBase::SCI_GETEDGECOLOUR);
        for (const bool dark : {true, false}) {
            highlighter->setDark(dark);
            const Scheme shown = dark ? scheme.inDark() : scheme;
            for (int style = DefaultStyle; style < scheme.styleCount(); ++style) {
                QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETFORE, style),
                         componentColour(shown.style(style).color));
                QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETBACK, style),
                         componentColour(shown.background));
            }
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETBACK, FunctionStyle),
                     componentColour(shown.background));
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_GETCARETFORE),
                     dark ? componentColour(shown.textColor) : lightCaret);
            // The edge line at column 90 stays a faint guide on either page.
            const long edge = send(*editor, QsciScintillaBase::SCI_GETEDGECOLOUR);
            QCOMPARE(edge == lightEdge, !dark);
            const auto colour = [](long c) {
                return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            };
            QVERIFY(contrastRatio(colour(edge), colour(componentColour(shown.background))) < 2.0);
        }
        QVERIFY(scheme.inDark().background != scheme.background);

        // The window follows the desktop's palette as it changes.
        makeWindow();
        const QPalette light = QApplication::palette();
        QPalette darkPalette = light;
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            darkPalette.setColor(role, QColor(0x20, 0x20, 0x20));
        QApplication::setPalette(darkPalette);
        QTRY_VERIFY(form->SynUniSyn1->dark());
        QApplication::setPalette(light);
        QTRY_VERIFY(!form->SynUniSyn1->dark());
    }

    void stylesTakeTheSchemeColoursAndTheEditorFont()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        highlighter->setScheme(scheme);
        QFont courier(installedFamily("Courier New"));
        courier.setPixelSize(13);
        const long expectedWidth = QFontMetrics(courier).horizontalAdvance("MMMMMMMMMM");
        for (int style = DefaultStyle; style < scheme.styleCount(); ++style) {
            const TextStyle look = scheme.style(style);
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETFORE, style),
                     componentColour(look.color));
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETBACK, style),
                     componentColour(scheme.background));
            // QScintilla hands the component Qt's weight, negated.
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETWEIGHT, style),
                     -long(look.bold ? QFont::Bold : QFont::Normal));
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0, look.italic);
            char face[64] = {};
            editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, face);
            QCOMPARE(QString(face), installedFamily("Courier New"));
            // 13 px, as the text is measured where it is drawn.
            const long width = editor->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                     uintptr_t(style), "MMMMMMMMMM");
            QVERIFY2(qAbs(width - expectedWidth) <= 2,
                     qPrintable(QString("style %1 is %2 px wide, expected %3")
                                    .arg(style)
                                    .arg(width)
                                    .arg(expectedWidth)));
        }
    }

    void theLibrarysFunctionsTakeTheSchemesStyleOrTheDefault()
    {
        struct Case {
            const char* name;
            std::string scheme;
            TextStyle look;
        };
        const Case cases[] = {
            {"with a [Functions] section",
             "[Functions]\nStyle = #123456 bold\n[Keywords M]\nWords = Spawn\n",
             {0x123456, true, false}},
            {"without one", "[Keywords M]\nWords = Spawn\n", kDefaultFunctionLook},
        };
        highlighter->setFunctionNames({"Say", "Spawn"});
        const std::string text = "Say(x); Spawn(y); Sayx";
        for (const Case& c : cases) {
            highlighter->setScheme(parseScheme(c.scheme, "C.hgl"));
            setUtf8Text(*editor, text);
            colouriseAll(*editor);
            for (size_t i = 0; i < 3; ++i) QCOMPARE(styleAt(*editor, i), FunctionStyle);
            QCOMPARE(styleAt(*editor, text.find("Spawn")), int(FirstKeywordStyle));
            QCOMPARE(styleAt(*editor, text.find("Sayx")), int(DefaultStyle));
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETFORE, FunctionStyle),
                     componentColour(c.look.color));
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_STYLEGETWEIGHT, FunctionStyle),
                     -long(c.look.bold ? QFont::Bold : QFont::Normal));
        }
        // Names given once the text is styled take effect at once.
        highlighter->setFunctionNames({"Sayx"});
        colouriseAll(*editor);
        QCOMPARE(styleAt(*editor, 0), int(DefaultStyle));
        QCOMPARE(styleAt(*editor, text.find("Sayx")), FunctionStyle);
    }

    void withoutASchemeEverythingHasTheDefaultStyle()
    {
        const std::string text = "if /* x */ \"s\" 12 Ship;\nwhile";
        setUtf8Text(*editor, text);
        colouriseAll(*editor);
        for (size_t i = 0; i < text.size(); ++i) QCOMPARE(styleAt(*editor, i), int(DefaultStyle));

        highlighter->setScheme(readSchemeFile(kShippedScheme));
        colouriseAll(*editor);
        QCOMPARE(styleAt(*editor, 0), kLanguageStyle);

        highlighter->clearScheme();
        colouriseAll(*editor);
        for (size_t i = 0; i < text.size(); ++i) QCOMPARE(styleAt(*editor, i), int(DefaultStyle));
    }

    // After an edit the component restyles from the edited line on, which
    // starts from the state the line before left.
    void anEditRestylesFromTheStateOfTheLineBefore()
    {
        highlighter->setScheme(readSchemeFile(kShippedScheme));
        setUtf8Text(*editor, "x\n/* a\nb\nif\n");
        colouriseAll(*editor);
        QCOMPARE(styleAt(*editor, 7), int(CommentStyle));
        QCOMPARE(styleAt(*editor, 9), int(CommentStyle));

        auto restyleFromTheEdit = [this] {
            const long length = editor->length();
            QVERIFY(send(*editor, QsciScintillaBase::SCI_GETENDSTYLED) > 2);
            send(*editor, QsciScintillaBase::SCI_COLOURISE, length, -1);
            QCOMPARE(send(*editor, QsciScintillaBase::SCI_GETENDSTYLED), length);
        };
        editor->insertAt(" */", 2, 1);  // "b */": the comment now closes
        restyleFromTheEdit();
        QCOMPARE(styleAt(*editor, 7), int(CommentStyle));
        QCOMPARE(styleAt(*editor, 12), kLanguageStyle);

        editor->setSelection(2, 1, 2, 4);
        editor->removeSelectedText();
        restyleFromTheEdit();
        QCOMPARE(styleAt(*editor, 9), int(CommentStyle));
    }

    // Edits anywhere, then the component asks for everything down to the end
    // (a jump to the end of the file): the styles must be those a fresh
    // styling of the same text gives, whichever lines the highlighter skips.
    void editsThenAJumpToTheEndLeaveTheStylesOfAFreshStyling()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        std::string original;
        for (int block = 0; block < 40; ++block)
            original += "if (x) { Ship = 1; }\n/* note\nwhile */ while\n\"s\" // c\n";

        using Edit = std::function<void(ScintillaEditor&)>;
        const auto insert = [](std::string text, int line, int index) -> Edit {
            return
                [=](ScintillaEditor& e) { e.insertAt(QString::fromStdString(text), line, index); };
        };
        const auto remove = [](int fromLine, int fromIndex, int toLine, int toIndex) -> Edit {
            return [=](ScintillaEditor& e) {
                e.setSelection(fromLine, fromIndex, toLine, toIndex);
                e.removeSelectedText();
            };
        };
        // Styles as far as a line in the middle only, as a paint would.
        const Edit showMiddle = [](ScintillaEditor& e) {
            send(e, QsciScintillaBase::SCI_COLOURISE, (unsigned long)e.length(),
                 send(e, QsciScintillaBase::SCI_POSITIONFROMLINE, 60));
        };
        const Edit undo = [](ScintillaEditor& e) { e.undo(); };
        struct Case {
            const char* name;
            std::vector<Edit> edits;
        } cases[] = {
            {"a letter at the top", {insert("a", 0, 0)}},
            {"a comment opened at the top", {insert("/*", 0, 0)}},
            {"a comment's start taken away", {remove(1, 0, 1, 2)}},
            {"lines with a comment's end in the middle", {insert("x */ y\nz\n/* w\n", 80, 3)}},
            {"lines joined across a comment's end", {remove(70, 2, 74, 3)}},
            {"edits far apart", {insert("/*", 3, 0), insert("*/", 150, 2)}},
            {"a comment opened, shown halfway, then an edit above",
             {insert("/*", 32, 0), showMiddle, insert("q", 2, 0)}},
            {"a comment opened just above what was shown, then an edit above",
             {insert("/*", 58, 14), showMiddle, insert("q", 2, 0)}},
            {"an edit undone", {insert("/*\n", 10, 0), showMiddle, undo}},
            {"a line broken and joined again",
             {insert("\n", 20, 4), showMiddle, remove(20, 4, 21, 0)}},
        };
        for (const Case& c : cases) {
            highlighter->setScheme(scheme);
            setUtf8Text(*editor, original);
            colouriseAll(*editor);
            for (const Edit& edit : c.edits) edit(*editor);
            const long length = editor->length();
            send(*editor, QsciScintillaBase::SCI_COLOURISE, length, -1);

            ScintillaEditor fresh;
            auto* freshHighlighter = new SchemeHighlighter(&fresh);
            fresh.setLexer(freshHighlighter);
            freshHighlighter->setScheme(scheme);
            fresh.setText(editor->text());
            colouriseAll(fresh);
            QCOMPARE(fresh.length(), length);
            for (long at = 0; at < length; ++at)
                if (styleAt(*editor, size_t(at)) != styleAt(fresh, size_t(at)))
                    QFAIL(qPrintable(QString("%1: byte %2 on line %3 has style %4, not %5")
                                         .arg(c.name)
                                         .arg(at)
                                         .arg(send(fresh, QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                   (unsigned long)at))
                                         .arg(styleAt(*editor, size_t(at)))
                                         .arg(styleAt(fresh, size_t(at)))));
        }
    }

    // Typing at the top of a styled document and jumping to its end restyles
    // the edited line and what it affects, not the lines in between.
    void anEditThatEndsAsItDidLeavesTheLinesBelowAlone()
    {
        highlighter->setScheme(readSchemeFile(kShippedScheme));
        std::string text;
        for (int line = 0; line < 2000; ++line) text += "if (x) { Ship = 1; }\n";
        setUtf8Text(*editor, text);
        colouriseAll(*editor);
        // A mark on a line far below, in a style no token has: restyling it
        // would take the mark away.
        const long length = editor->length();
        const long far = send(*editor, QsciScintillaBase::SCI_POSITIONFROMLINE, 1500);
        send(*editor, QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)far, 0xff);
        send(*editor, QsciScintillaBase::SCI_SETSTYLING, 2, 30);
        send(*editor, QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)length, 0xff);

        editor->insertAt("x", 0, 0);
        send(*editor, QsciScintillaBase::SCI_COLOURISE, editor->length(), -1);
        QCOMPARE(send(*editor, QsciScintillaBase::SCI_GETENDSTYLED), editor->length());
        QCOMPARE(styleAt(*editor, 0), int(DefaultStyle));  // "xif" is no keyword
        QCOMPARE(styleAt(*editor, size_t(far) + 1), 30);

        // A comment opened at the top reaches the mark.
        editor->insertAt("/*", 1, 0);
        send(*editor, QsciScintillaBase::SCI_COLOURISE, editor->length(), -1);
        QCOMPARE(styleAt(*editor, size_t(far) + 3), int(CommentStyle));
    }

    // As at start-up, a document from the command line arrives before the
    // scheme; neither the highlighter being attached nor the scheme loading
    // may style it all.
    void aLongDocumentIsStyledOnlyWhereItIsShown()
    {
        makeWindow();
        ScintillaEditor& editor = *form->SynEdit1;
        QCOMPARE(editor.lexer(), form->SynUniSyn1);
        std::string text;
        for (int line = 0; line < 200000; ++line) text += "if (x) { Ship = 1; } // line\r\n";
        editor.readFile(writeFile("long.map", text));
        const long length = editor.length();
        QVERIFY(length >= long(text.size()) - 200000);
        QVERIFY(send(editor, QsciScintillaBase::SCI_GETENDSTYLED) < length / 100);

        form->loadScheme(kShippedScheme);
        QVERIFY(send(editor, QsciScintillaBase::SCI_GETENDSTYLED) < length / 100);

        form->show();
        editor.grab();  // paints, which styles what is in view
        const long styled = send(editor, QsciScintillaBase::SCI_GETENDSTYLED);
        QVERIFY2(styled > 0, "painting styled nothing");
        QVERIFY2(styled < length / 100,
                 qPrintable(QString("styled %1 of %2").arg(styled).arg(length)));
        QCOMPARE(styleAt(editor, 0), kLanguageStyle);
        QCOMPARE(styleAt(editor, 9), kMissionStyle);
    }

    // The highlighter styles only what is shown of a large request and
    // starts each line from the state the lines above leave; whatever the
    // view does (jumps, scrolling, edits far above), every line painted must
    // hold the styles one pass from the top gives. The document holds what
    // could lead a shortcut astray: comment markers in strings and line
    // comments, escapes, a comment left open, CR-only and CR LF breaks, NUL
    // bytes and high bytes.
    void everyLineShownHasTheStylesOfAPassFromTheTop()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        static constexpr char kWithNul[] = "caf\xC3\xA9 \0 */ while 12\r\n";
        const std::string withNul(kWithNul, sizeof kWithNul - 1);
        std::string text;
        for (int block = 0; block < 3000; ++block) {
            text += "if (x) { Ship = \"/*\"; } // */ /*\n";
            text += block % 7 == 0 ? "/* open\n" : "Spawn(\"a\\\"/*\");\r";
            text += withNul;
            text += block % 11 == 0 ? "\"unclosed /* string\n" : "x */ y /* z */\n";
        }
        ShownEditor shown(scheme, {600, 400});
        ScintillaEditor& view = shown.view;
        view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.data());
        const SchemeTokenizer tokenizer(scheme);

        // Every line in view against a pass from the top over the text the
        // component holds now.
        const auto checkView = [&](const char* step) {
            view.grab();
            const long top = send(view, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
            QVERIFY2(stylesFromTheTop(view, tokenizer, top,
                                      top + send(view, QsciScintillaBase::SCI_LINESONSCREEN), step),
                     step);
        };
        const auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(&view, Qt::Key(k), modifiers);
        };
        const auto scrollTo = [&](long line) {
            send(view, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, (unsigned long)line);
        };
        checkView("the top");
        key(Qt::Key_End, Qt::ControlModifier);
        checkView("the end, first");
        scrollTo(6000);
        checkView("the middle, passed over");
        key(Qt::Key_Home, Qt::ControlModifier);
        view.insertAt("/*", 1, 0);  // opens a comment over everything passed over
        checkView("a comment opened at the top");
        scrollTo(9000);
        checkView("below the new comment");
        key(Qt::Key_End, Qt::ControlModifier);
        checkView("the end, after the comment opened");
        view.insertAt("a\r\nb\rc*/\n", 4000, 0);
        checkView("an edit out of view");
        key(Qt::Key_PageUp);
        key(Qt::Key_PageUp);
        checkView("pages up");
        scrollTo(3990);
        checkView("where the edit was");
        view.undo();
        view.undo();
        checkView("undone");
        for (long line = 0; line < send(view, QsciScintillaBase::SCI_GETLINECOUNT); line += 25) {
            scrollTo(line);
            checkView("every page");
        }
    }

    // A large file just read is scanned by several threads, each over its
    // part of the text; the start states they give must be those of one pass.
    void aLargeFileScannedInPartsGivesTheStatesOfOnePass()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        std::string text;
        for (int block = 0; text.size() < 9u * 1024 * 1024; ++block) {
            text += "if (x) { Ship = \"/*\"; } // /*\r\n";
            // Comments that open and close at lines far apart, so that a part
            // may start inside one.
            text += block % 5003 == 0 ? "/* opened\r\n" : "Spawn(1);\n";
            text += block % 7919 == 0 ? "closed */ while\r\n" : "while x1\r\n";
        }
        ShownEditor shown(scheme, {600, 300});
        ScintillaEditor& view = shown.view;
        view.readFile(writeFile("large.map", text));
        const SchemeTokenizer tokenizer(scheme);
        const long lines = send(view, QsciScintillaBase::SCI_GETLINECOUNT);
        for (const long line : {lines - 40, lines / 2, lines / 3, lines / 4 + 7, 0L}) {
            send(view, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, (unsigned long)line);
            view.grab();
            const long shown = send(view, QsciScintillaBase::SCI_LINESONSCREEN);
            QVERIFY(shown > 5);
            QVERIFY(stylesFromTheTop(view, tokenizer, line, line + shown, "a view after the read"));
        }
    }

    // A line of megabytes is styled again near an edit only; what it holds
    // must be what styling it whole gives, whatever the edit does to the
    // tokens around it and to the lines below.
    void anEditInALongLineLeavesTheStylesOfAPassFromTheTop()
    {
        const Scheme scheme = readSchemeFile(kShippedScheme);
        std::string line;
        while (line.size() < 300000)
            line += "if (x) { Ship = \"a b\"; Spawn(12, 0x1F) } /* c d */ while x1 ";
        ShownEditor shown(scheme, {600, 300});
        ScintillaEditor& view = shown.view;
        const std::string text = line + "\nShip\n/* x */ if\n";
        view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.data());
        const SchemeTokenizer tokenizer(scheme);
        view.grab();
        QVERIFY(stylesFromTheTop(view, tokenizer, 0, 3, "loaded"));

        using Edit = std::function<void()>;
        const auto insert = [&](long at, const char* what) -> Edit {
            return [&view, at, what] {
                view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, uintptr_t(at), what);
            };
        };
        const auto remove = [&](long at, long length) -> Edit {
            return [&view, at, length] {
                view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, (unsigned long)at, length);
            };
        };
        const long middle = 150000;
        struct Case {
            const char* name;
            std::vector<Edit> edits;
        } cases[] = {
            {"a letter in a word", {insert(middle + 3, "q")}},
            {"a keyword made", {insert(middle + 1, "f ")}},
            {"a blank taken out", {remove(middle + 2, 1)}},
            {"a string opened", {insert(middle + 5, "\"")}},
            {"a comment opened", {insert(middle + 7, "/*")}},
            {"the comment closed again further on", {insert(middle + 900, "*/")}},
            {"two edits before a paint", {insert(middle + 20, "zz"), remove(middle + 10, 4)}},
            {"an edit at the line's start", {insert(0, "x")}},
            {"an edit at its end", {insert(long(line.size()) - 1, "/*")}},
        };
        for (const Case& c : cases) {
            for (const Edit& edit : c.edits) edit();
            view.grab();
            QVERIFY2(stylesFromTheTop(view, tokenizer, 0, 3, c.name), c.name);
            view.undo();
            view.grab();
            QVERIFY2(stylesFromTheTop(view, tokenizer, 0, 3, c.name), "undone");
        }
    }

    void aMissingOrMalformedSchemeIsReportedAndLeavesNoColours()
    {
        makeWindow();
        ScintillaEditor& editor = *form->SynEdit1;
        form->loadScheme(kShippedScheme);
        setUtf8Text(editor, "if x");
        colouriseAll(editor);
        QCOMPARE(styleAt(editor, 0), kLanguageStyle);

        const std::string missing = folder.filePath("none.hgl").toStdString();
        const std::string malformed = writeFile("bad.hgl", "[Default]\nText = #000000\nBold\n");
        struct Case {
            std::string path, says;
        };
        for (const Case& c : {Case{missing, "\"" + missing + "\""},
                              Case{malformed, "\"" + malformed + "\", line 3:"}}) {
            const std::string message = appErrorOf([&] { form->loadScheme(c.path); });
            QVERIFY2(message.find(c.says) != std::string::npos, message.c_str());
            colouriseAll(editor);
            QCOMPARE(styleAt(editor, 0), int(DefaultStyle));
            form->loadScheme(kShippedScheme);
        }
    }
};

QTEST_MAIN(SchemeTest)

#include "tst_scheme.moc"
