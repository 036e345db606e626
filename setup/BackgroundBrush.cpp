/*
 * Keeps one solid brush in a function-local static, made at the first call and deleted with the
 * process's statics. Setting a colour swaps the handle, so a handle fetched earlier is dead
 * afterwards and must be fetched again.
 */
#include "BackgroundBrush.h"

namespace {

class BackgroundBrush {
public:
    BackgroundBrush() : m_hBrush(::CreateSolidBrush(RGB(192, 192, 192))) {}
    ~BackgroundBrush() { ::DeleteObject(m_hBrush); }
    BackgroundBrush(const BackgroundBrush&) = delete;
    BackgroundBrush& operator=(const BackgroundBrush&) = delete;

    void SetColor(COLORREF color) {
        // Made before the old brush is deleted, so a failure changes nothing.
        HBRUSH made = ::CreateSolidBrush(color);
        if (!made) return;  // keep a brush to hand out rather than none
        ::DeleteObject(m_hBrush);
        m_hBrush = made;
    }
    HBRUSH Get() const { return m_hBrush; }

private:
    HBRUSH m_hBrush;
};

BackgroundBrush& Brush() {
    static BackgroundBrush brush;
    return brush;
}

}  // namespace

void SetBackgroundBrushColor(BYTE red, BYTE green, BYTE blue) {
    Brush().SetColor(RGB(red, green, blue));
}

HBRUSH GetBackgroundBrush() { return Brush().Get(); }
