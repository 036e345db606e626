// Dialog templates: writing our own form as template bytes and reading them back.
#include <algorithm>
#include <cstring>

#include "plat/DialogTemplates.h"
#include "windows.h"

namespace plat {
namespace {

// Appends each field by copying its bytes from memory, so values land in the host's byte order.
// Nothing is padded on its own: the caller asks for alignment with AlignDword where an item needs
// it.
class Writer {
public:
    void Word(WORD v) { Raw(&v, sizeof v); }
    void Dword(DWORD v) { Raw(&v, sizeof v); }
    void Short(short v) { Raw(&v, sizeof v); }
    void Byte(BYTE v) { out_.push_back(v); }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void Text(const std::u16string& s) {
        for (char16_t c : s) Word(static_cast<WORD>(c));
        Word(0);
    }
    // An ordinal is told from text by a leading 0xFFFF: ordinal 0x80 becomes the words FFFF 0080.
    // Without an ordinal or text this writes a single zero word, which Reader::Name reads back as
    // an empty name.
    void Name(const DlgName& n) {
        if (n.ordinal != 0) {
            Word(0xFFFF);
            Word(n.ordinal);
        } else {
            Text(n.name);
        }
    }
    // Pads by offset in the buffer: 30 bytes grow to 32, and 32 stay as they are.
    void AlignDword() {
        while (out_.size() % 4) out_.push_back(0);
    }
    std::vector<BYTE> Take() { return std::move(out_); }

private:
    std::vector<BYTE> out_;
};

// Bounds-checked cursor whose failure is sticky: once a read runs past the end, ok_ stays false
// and later reads give zeros. A parser can therefore read a run of fields and check ok() once.
// pos_ never exceeds size_, so size_ - pos_ cannot wrap.
class Reader {
public:
    Reader(const BYTE* p, size_t size) : p_(p), size_(size) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    const BYTE* here() const { return p_ + pos_; }
    bool Take(void* out, size_t n) {
        if (!ok_ || n > size_ - pos_) return ok_ = false;
        std::memcpy(out, p_ + pos_, n);
        pos_ += n;
        return true;
    }
    WORD Word() {
        WORD v = 0;
        Take(&v, sizeof v);
        return v;
    }
    DWORD Dword() {
        DWORD v = 0;
        Take(&v, sizeof v);
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() {
        BYTE v = 0;
        Take(&v, 1);
        return v;
    }
    // Stops at the terminator or at the first failed read, so text that lacks a terminator cannot
    // loop past the end.
    std::u16string Text() {
        std::u16string s;
        for (;;) {
            WORD c = Word();
            if (!ok_ || c == 0) return s;
            s.push_back(static_cast<char16_t>(c));
        }
    }
    // The first word decides: 0 is no name, 0xFFFF announces an ordinal, and anything else is
    // already the first character, so it is put back before the rest is read.
    DlgName Name() {
        WORD first = Word();
        if (!ok_ || first == 0) return {};
        if (first == 0xFFFF) return DlgName(Word());
        std::u16string s(1, static_cast<char16_t>(first));
        s += Text();
        return DlgName(std::move(s));
    }
    void Skip(size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    // Alignment is relative to the template's start, which is DWORD-aligned.
    void AlignDword() {
        // At offset 30 the pad is 2; the outer % 4 turns the 4 of an aligned offset into 0.
        size_t pad = (4 - pos_ % 4) % 4;
        if (pad > size_ - pos_) pad = size_ - pos_;  // the last item may end the bytes
        pos_ += pad;
    }

private:
    const BYTE* p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

// Writes the layout that ParseDialogTemplate reads; field order and widths in the two must change
// together.
std::vector<BYTE> DialogTemplate::Bytes() const {
    Writer w;
    DWORD dlgStyle = style;
    if (font.pointSize) dlgStyle |= DS_SETFONT;
    if (extended) {
        w.Word(1);
        w.Word(0xFFFF);
        w.Dword(helpId);
        w.Dword(exStyle);
        w.Dword(dlgStyle);
    } else {
        w.Dword(dlgStyle);
        w.Dword(exStyle);
    }
    w.Word(static_cast<WORD>(controls.size()));
    w.Short(x);
    w.Short(y);
    w.Short(cx);
    w.Short(cy);
    w.Name(menu);
    w.Name(className);
    w.Text(title.name);
    // Tests the style being written, not the point size: a reader expects a font block whenever
    // DS_SETFONT is set, even if the size is 0.
    if (dlgStyle & DS_SETFONT) {
        w.Word(font.pointSize);
        if (extended) {
            w.Word(font.weight);
            w.Byte(font.italic);
            w.Byte(font.charset);
        }
        w.Text(font.face);
    }
    for (const DialogControl& c : controls) {
        w.AlignDword();
        // These two bits are added to each control, so a template that is parsed and written again
        // comes back with them set.
        DWORD itemStyle = c.style | WS_CHILD | WS_VISIBLE;
        if (extended) {
            w.Dword(c.helpId);
            w.Dword(c.exStyle);
            w.Dword(itemStyle);
        } else {
            w.Dword(itemStyle);
            w.Dword(c.exStyle);
        }
        w.Short(c.x);
        w.Short(c.y);
        w.Short(c.cx);
        w.Short(c.cy);
        if (extended)
            w.Dword(c.id);
        else
            w.Word(static_cast<WORD>(c.id));
        w.Name(c.className);
        w.Name(c.text);
        if (c.creationData.empty()) {
            w.Word(0);
        } else if (extended) {
            // The count is of the bytes that follow it.
            w.Word(static_cast<WORD>(c.creationData.size()));
            w.Raw(c.creationData.data(), c.creationData.size());
        } else {
            // The count includes the count's own word.
            w.Word(static_cast<WORD>(c.creationData.size() + sizeof(WORD)));
            w.Raw(c.creationData.data(), c.creationData.size());
        }
    }
    return w.Take();
}

// Fills a local template and moves it to *out at the very end, so a failed parse leaves the
// caller's template untouched.
bool ParseDialogTemplate(const void* bytes, size_t size, DialogTemplate* out) {
    if (!bytes || !out) return false;
    Reader r(static_cast<const BYTE*>(bytes), size);
    DialogTemplate t;
    WORD first[2] = {};
    if (size >= 4) std::memcpy(first, bytes, sizeof first);
    // A plain template has its style in these four bytes. With fewer than four bytes the words
    // stay zero, the plain branch is taken and its first read fails.
    t.extended = first[0] == 1 && first[1] == 0xFFFF;
    if (t.extended) {
        r.Skip(4);
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = r.Dword();
        t.exStyle = r.Dword();
    }
    WORD count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    t.menu = r.Name();
    t.className = r.Name();
    t.title = DlgName(r.Text());
    if (t.style & DS_SETFONT) {
        t.font.pointSize = r.Word();
        if (t.extended) {
            t.font.weight = r.Word();
            t.font.italic = r.Byte();
            t.font.charset = r.Byte();
        }
        t.font.face = r.Text();
    }
    if (!r.ok()) return false;
    // Each item takes at least 24 bytes: the count cannot ask for more than that.
    t.controls.reserve(std::min<size_t>(count, size / 24));
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        DialogControl c;
        if (t.extended) {
            c.helpId = r.Dword();
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = t.extended ? r.Dword() : r.Word();
        c.className = r.Name();
        c.text = r.Name();
        WORD extra = r.Word();
        if (!r.ok()) return false;
        // A plain count includes its own word: 6 means 4 data bytes, and 0 or 2 mean none. An
        // extended count of 4 means 4.
        size_t dataSize = t.extended ? extra : (extra > sizeof(WORD) ? extra - sizeof(WORD) : 0);
        if (dataSize) {
            // The pointer is taken before Skip moves on, and the bytes are copied only after Skip
            // has confirmed that they lie inside the template.
            const BYTE* data = r.here();
            r.Skip(dataSize);
            if (!r.ok()) return false;
            c.creationData.assign(data, data + dataSize);
        }
        t.controls.push_back(std::move(c));
    }
    if (!r.ok()) return false;
    *out = std::move(t);
    return true;
}

std::u16string DialogClassName(WORD ordinal) {
    switch (ordinal) {
        case kDlgButton:
            return u"Button";
        case kDlgEdit:
            return u"Edit";
        case kDlgStatic:
            return u"Static";
        case kDlgListBox:
            return u"ListBox";
        case kDlgScrollBar:
            return u"ScrollBar";
        case kDlgComboBox:
            return u"ComboBox";
        default:
            return {};
    }
}

}  // namespace plat
