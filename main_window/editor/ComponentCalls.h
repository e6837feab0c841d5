#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QtGlobal>
#include <cstdint>
#include <string_view>

// The messages the program sends the editing component, one typed function
// each, so that no feature casts its arguments into the component's wParam
// and lParam. They are inline: several run for every key and every line
// styled, and must cost what the bare message costs. In a debug build each
// one checks the component's status afterwards, so that a message the
// component refused is seen where it was sent.
//
// `Component` is the class (derived from QsciScintillaBase) that takes these
// functions on as its own.
template <typename Component>
class ComponentCalls {
public:
    // Bytes into the component's text (UTF-8 with LF breaks), as its
    // messages carry them.
    using Position = long;

    // The text
    Position textLength() const { return send(Sci::SCI_GETLENGTH); }
    int documentLines() const { return int(send(Sci::SCI_GETLINECOUNT)); }
    int lineFromPosition(Position at) const { return int(send(Sci::SCI_LINEFROMPOSITION, at)); }
    Position positionFromLine(int line) const { return send(Sci::SCI_POSITIONFROMLINE, line); }
    Position lineEndPosition(int line) const { return send(Sci::SCI_GETLINEENDPOSITION, line); }
    Position gapPosition() const { return send(Sci::SCI_GETGAPPOSITION); }
    char charAt(Position at) const { return char(send(Sci::SCI_GETCHARAT, at)); }
    // Copies the text from `from` to `to` into `into`, which has room for it
    // and a terminating NUL.
    void copyRange(Position from, Position to, char* into) const
    {
        check(base().SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, into), Sci::SCI_GETTEXTRANGE);
    }
    // The text from `from`, `length` bytes, where it lies (the gap moved out
    // of it); valid until the next change.
    const char* rangePointer(Position from, Position length) const
    {
        return reinterpret_cast<const char*>(send(Sci::SCI_GETRANGEPOINTER, from, length));
    }
    const void* documentPointer() const
    {
        const void* document = base().SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
        check(0, Sci::SCI_GETDOCPOINTER);
        return document;
    }
    long countCharacters(Position from, Position to) const
    {
        return send(Sci::SCI_COUNTCHARACTERS, from, to);
    }
    Position positionAfter(Position at) const { return send(Sci::SCI_POSITIONAFTER, at); }
    Position positionRelative(Position at, Position characters) const
    {
        return send(Sci::SCI_POSITIONRELATIVE, at, characters);
    }
    Position wordEndPosition(Position at, bool onlyWordCharacters) const
    {
        return send(Sci::SCI_WORDENDPOSITION, at, onlyWordCharacters);
    }
    int columnOf(Position at) const { return int(send(Sci::SCI_GETCOLUMN, at)); }
    Position findColumn(int line, int column) const
    {
        return send(Sci::SCI_FINDCOLUMN, line, column);
    }
    Position lineIndentPosition(int line) const
    {
        return send(Sci::SCI_GETLINEINDENTPOSITION, line);
    }
    int lineIndentation(int line) const { return int(send(Sci::SCI_GETLINEINDENTATION, line)); }
    void setLineIndentation(int line, int columns) const
    {
        send(Sci::SCI_SETLINEINDENTATION, line, columns);
    }
    void insertTextAt(Position at, const char* text) const
    {
        check(base().SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(at), text), Sci::SCI_INSERTTEXT);
    }
    void setTargetRange(Position from, Position to) const
    {
        send(Sci::SCI_SETTARGETRANGE, from, to);
    }
    void replaceTarget(std::string_view text) const
    {
        check(base().SendScintilla(Sci::SCI_REPLACETARGET, text.size(), text.data()),
              Sci::SCI_REPLACETARGET);
    }

    // Characters counted in UTF-16, as assistive tools count them
    void allocateUtf16Index() const
    {
        send(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    }
    void releaseUtf16Index() const
    {
        send(Sci::SCI_RELEASELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    }
    // The UTF-16 offset of a line's start, and the line an offset is on.
    long utf16OffsetOfLine(int line) const
    {
        return send(Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16);
    }
    int lineOfUtf16Offset(long offset) const
    {
        return int(send(Sci::SCI_LINEFROMINDEXPOSITION, offset, Sci::SC_LINECHARACTERINDEX_UTF16));
    }
    long countCodeUnits(Position from, Position to) const
    {
        return send(Sci::SCI_COUNTCODEUNITS, from, to);
    }
    Position positionRelativeCodeUnits(Position at, long codeUnits) const
    {
        return send(Sci::SCI_POSITIONRELATIVECODEUNITS, at, codeUnits);
    }

    // The caret and the selection
    Position currentPosition() const { return send(Sci::SCI_GETCURRENTPOS); }
    Position anchorPosition() const { return send(Sci::SCI_GETANCHOR); }
    Position selectionStartPosition() const { return send(Sci::SCI_GETSELECTIONSTART); }
    Position selectionEndPosition() const { return send(Sci::SCI_GETSELECTIONEND); }
    int mainSelection() const { return int(send(Sci::SCI_GETMAINSELECTION)); }
    Position caretVirtualSpace(int selection) const
    {
        return send(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, selection);
    }
    // One selection from `anchor` to `caret`, scrolled to.
    void selectFromTo(Position anchor, Position caret) const
    {
        send(Sci::SCI_SETSEL, anchor, caret);
    }
    // One selection from `anchor` to `caret`, not scrolled to.
    void setSingleSelection(Position caret, Position anchor) const
    {
        send(Sci::SCI_SETSELECTION, caret, anchor);
    }
    void setEmptySelection(Position at) const { send(Sci::SCI_SETEMPTYSELECTION, at); }
    void goToPosition(Position at) const { send(Sci::SCI_GOTOPOS, at); }
    void goToLine(int line) const { send(Sci::SCI_GOTOLINE, line); }
    void scrollRange(Position secondary, Position primary) const
    {
        send(Sci::SCI_SCROLLRANGE, secondary, primary);
    }

    // The view
    int zoomLevel() const { return int(send(Sci::SCI_GETZOOM)); }
    int firstShownLine() const { return int(send(Sci::SCI_GETFIRSTVISIBLELINE)); }
    int linesOnScreen() const { return int(send(Sci::SCI_LINESONSCREEN)); }
    int documentLineFromShown(int shownLine) const
    {
        return int(send(Sci::SCI_DOCLINEFROMVISIBLE, shownLine));
    }
    int pointXOf(Position at) const { return int(send(Sci::SCI_POINTXFROMPOSITION, 0, at)); }
    int pointYOf(Position at) const { return int(send(Sci::SCI_POINTYFROMPOSITION, 0, at)); }
    // The position of the character at (x, y) in the text area, or -1.
    Position positionAtPoint(int x, int y) const
    {
        return send(Sci::SCI_POSITIONFROMPOINTCLOSE, x, y);
    }
    int lineHeightOf(int line) const { return int(send(Sci::SCI_TEXTHEIGHT, line)); }
    // Pixels each line keeps above its font's ascent, for marks that rise
    // above it: the component draws a line within its own height.
    void setRoomAboveAscent(int pixels) const { send(Sci::SCI_SETEXTRAASCENT, pixels); }
    int roomAboveAscent() const { return int(send(Sci::SCI_GETEXTRAASCENT)); }
    int textWidth(int style, const char* text) const
    {
        return int(check(base().SendScintilla(Sci::SCI_TEXTWIDTH, uintptr_t(style), text),
                         Sci::SCI_TEXTWIDTH));
    }
    void highlightBraces(Position at, Position partner) const
    {
        send(Sci::SCI_BRACEHIGHLIGHT, at, partner);
    }
    void highlightBadBrace(Position at) const { send(Sci::SCI_BRACEBADLIGHT, at); }
    void showCallTip(Position at, const char* text) const
    {
        check(base().SendScintilla(Sci::SCI_CALLTIPSHOW, uintptr_t(at), text),
              Sci::SCI_CALLTIPSHOW);
    }
    void cancelCallTip() const { send(Sci::SCI_CALLTIPCANCEL); }
    bool callTipActive() const { return send(Sci::SCI_CALLTIPACTIVE) != 0; }
    // The bytes of the tip's text drawn in its highlight colour.
    void setCallTipHighlight(long from, long to) const
    {
        send(Sci::SCI_CALLTIPSETHLT, (unsigned long)from, to);
    }
    void setMouseDwellTime(int milliseconds) const
    {
        send(Sci::SCI_SETMOUSEDWELLTIME, milliseconds);
    }

    // Styles
    Position endStyled() const { return send(Sci::SCI_GETENDSTYLED); }
    int styleAt(Position at) const { return int(send(Sci::SCI_GETSTYLEAT, at)); }
    // Styles the `length` bytes from where styling stands with `styles`.
    void setStyles(Position length, const char* styles) const
    {
        check(base().SendScintilla(Sci::SCI_SETSTYLINGEX, uintptr_t(length), styles),
              Sci::SCI_SETSTYLINGEX);
    }
    void clearDocumentStyle() const { send(Sci::SCI_CLEARDOCUMENTSTYLE); }

    // Margins: colours are the component's, 0xBBGGRR
    void setMarginTypeN(int margin, int type) const { send(Sci::SCI_SETMARGINTYPEN, margin, type); }
    void setMarginMaskN(int margin, int mask) const { send(Sci::SCI_SETMARGINMASKN, margin, mask); }
    void setMarginSensitiveN(int margin, bool sensitive) const
    {
        send(Sci::SCI_SETMARGINSENSITIVEN, margin, sensitive);
    }
    void setMarginWidthN(int margin, int pixels) const
    {
        send(Sci::SCI_SETMARGINWIDTHN, margin, pixels);
    }

    // Markers
    void defineMarker(int marker, int symbol) const { send(Sci::SCI_MARKERDEFINE, marker, symbol); }
    void setMarkerFore(int marker, int bgr) const { send(Sci::SCI_MARKERSETFORE, marker, bgr); }
    void setMarkerBack(int marker, int bgr) const { send(Sci::SCI_MARKERSETBACK, marker, bgr); }
    void addMarker(int line, int marker) const { send(Sci::SCI_MARKERADD, line, marker); }
    void deleteMarker(int line, int marker) const { send(Sci::SCI_MARKERDELETE, line, marker); }

    // Indicators
    void setIndicatorStyleN(int indicator, int style) const
    {
        send(Sci::SCI_INDICSETSTYLE, indicator, style);
    }
    void setIndicatorForeN(int indicator, int bgr) const
    {
        send(Sci::SCI_INDICSETFORE, indicator, bgr);
    }
    void setCurrentIndicator(int indicator) const { send(Sci::SCI_SETINDICATORCURRENT, indicator); }
    // The current indicator's spans
    void fillIndicatorSpan(Position from, Position length) const
    {
        send(Sci::SCI_INDICATORFILLRANGE, from, length);
    }
    void clearIndicatorSpan(Position from, Position length) const
    {
        send(Sci::SCI_INDICATORCLEARRANGE, from, length);
    }
    int indicatorValueAt(int indicator, Position at) const
    {
        return int(send(Sci::SCI_INDICATORVALUEAT, indicator, at));
    }
    Position indicatorEnd(int indicator, Position at) const
    {
        return send(Sci::SCI_INDICATOREND, indicator, at);
    }

    // Folds
    void setFoldFlags(int flags) const { send(Sci::SCI_SETFOLDFLAGS, flags); }
    void setAutomaticFold(int how) const { send(Sci::SCI_SETAUTOMATICFOLD, how); }
    int foldLevel(int line) const { return int(send(Sci::SCI_GETFOLDLEVEL, line)); }
    void setFoldLevel(int line, int level) const { send(Sci::SCI_SETFOLDLEVEL, line, level); }
    bool foldExpanded(int line) const { return send(Sci::SCI_GETFOLDEXPANDED, line) != 0; }
    int foldParent(int line) const { return int(send(Sci::SCI_GETFOLDPARENT, line)); }
    void foldLineTo(int line, int action) const { send(Sci::SCI_FOLDLINE, line, action); }
    void foldEveryLine(int action) const { send(Sci::SCI_FOLDALL, action); }
    bool lineShown(int line) const { return send(Sci::SCI_GETLINEVISIBLE, line) != 0; }
    bool everyLineShown() const { return send(Sci::SCI_GETALLLINESVISIBLE) != 0; }

private:
    using Sci = QsciScintillaBase;

    const Sci& base() const { return static_cast<const Component&>(*this); }
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return check(base().SendScintilla(message, wParam, lParam), message);
    }
    // In a debug build: a message the component failed is told, and the
    // status cleared so that the next failure is told too.
    long check(long result, [[maybe_unused]] unsigned int message) const
    {
#ifndef NDEBUG
        if (const long status = base().SendScintilla(Sci::SCI_GETSTATUS)) {
            qWarning("The editing component gave status %ld for message %u", status, message);
            base().SendScintilla(Sci::SCI_SETSTATUS, 0ul);
        }
#endif
        return result;
    }
};
