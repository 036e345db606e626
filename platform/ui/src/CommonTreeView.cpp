// The tree view: items with texts, images and data under a hidden root; the
// caret (selection), expansion and sorting, with the notifications the parent
// gets for them in the width it asked for.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonControlKit.h"
#include "plat/Ansi.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

namespace plat::cc {
namespace {

// Keeps one tree of items per control window and answers the tree view messages from it. TreeProc
// finds the window's shared state, wraps it in a short-lived TreeView and hands the message over.
// Operations that notify the parent run in phases: look up and snapshot under the lock, send with
// the lock released, then lock again and look the item up by id, because the handler may have
// changed or deleted it. Simulated user clicks enter through the two functions at the end and take
// the same paths as messages. A describer renders the visible items as text from the same state.
constexpr int kAutoChildren = -2;  // cChildren never given: the real children decide

// One item. Links are ids rather than pointers, so code that has let go of the lock can check
// whether an item still exists by looking its id up again. The order of kids is the display order.
// When textCallback is set, text stays empty and the parent is asked for the text on each read.
struct Node {
    UINT_PTR id = 0;
    UINT_PTR parent = 0;
    std::vector<UINT_PTR> kids;
    std::u16string text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    LPARAM param = 0;
    // Either the automatic marker or the value the program gave, which then overrides the real
    // child list; HasChildren decides between them.
    int children = kAutoChildren;
    int integral = 1;
};

// State of one control, shared by the window procedure, the user-action functions and the
// describer. The member functions take no lock themselves, so the caller holds m where another
// thread may be at work. m is not recursive: sending a notification while holding it would
// deadlock as soon as the handler sent a message back that locks it.
struct Tree {
    std::mutex m;
    HWND notify = nullptr;
    bool unicode = true;
    std::map<UINT_PTR, Node> nodes;  // 0 is the hidden root
    // Ids are handed out in rising order and not returned on deletion, so a stale handle finds
    // nothing instead of naming a newer item.
    UINT_PTR nextId = 1;
    // The selected item, 0 for none. Select keeps it in step with TVIS_SELECTED; drop below pairs
    // in the same way with TVIS_DROPHILITED.
    UINT_PTR caret = 0;
    UINT_PTR drop = 0;
    HIMAGELIST normal = nullptr;
    HIMAGELIST stateImages = nullptr;
    int indent = 19;
    int itemHeight = 16;
    COLORREF back = CLR_INVALID;
    COLORREF textColor = CLR_INVALID;

    // Indexing creates the hidden root, whose default id and parent are both 0. Walks up the
    // parent links stop at that 0.
    Tree() { nodes[0]; }
    // Turns a handle into its item, or null for an unknown one. The root is refused too, so
    // callers that need a real item can't change the hidden one by passing a null handle.
    Node* Find(HTREEITEM item) {
        auto it = nodes.find(reinterpret_cast<UINT_PTR>(item));
        return it == nodes.end() || it->first == 0 ? nullptr : &it->second;
    }
    // For operations that also make sense on the whole tree: a null handle and TVI_ROOT both mean
    // the root, while an unknown handle still gives null.
    Node* FindOrRoot(HTREEITEM item) {
        if (!item || item == TVI_ROOT) return &nodes[0];
        return Find(item);
    }
    // An explicit count wins over the real list. With children = 1 and no kids the item still
    // counts as a parent, so it can be expanded and filled while the parent handles the expanding
    // notification; with children = 0 and three kids it counts as a leaf.
    bool HasChildren(const Node& n) const {
        return n.children == kAutoChildren ? !n.kids.empty() : n.children != 0;
    }
    // Items a user sees, in order, with their depth. Walked without recursion,
    // however deep the tree.
    void Visible(UINT_PTR from, int depth, std::vector<std::pair<UINT_PTR, int>>* out) {
        std::vector<std::pair<UINT_PTR, int>> stack;
        auto pushKids = [&](UINT_PTR id, int level) {
            // Pushed last to first, because the stack hands back the most recent entry: kids 2, 3,
            // 4 go on as 4, 3, 2 and come off as 2, 3, 4.
            const auto& kids = nodes[id].kids;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, level);
        };
        // The starting item itself is not listed, just what lies beneath it. With A expanded over
        // A1 and a sibling B, a walk from the root at depth 0 gives (A,0), (A1,1), (B,0).
        pushKids(from, depth);
        while (!stack.empty()) {
            auto [id, level] = stack.back();
            stack.pop_back();
            out->emplace_back(id, level);
            // Kids pushed here come off before the item's remaining siblings, which gives the
            // top-to-bottom order. A collapsed item hides its whole subtree, even where items
            // inside it are still marked expanded.
            if (nodes[id].state & TVIS_EXPANDED) pushKids(id, level + 1);
        }
    }
    // An item counts as its own ancestor here, so Delete catches a caret on the deleted item
    // itself, while Expand has to exclude that case separately. The root, 0, is an ancestor of
    // everything.
    bool IsAncestor(UINT_PTR ancestor, UINT_PTR item) {
        for (UINT_PTR p = item; p != 0; p = nodes[p].parent)
            if (p == ancestor) return true;
        return ancestor == 0;
    }
};

StateTable<Tree>& Trees() {
    // Allocated once and never freed, so the table stays usable while static objects are being
    // destroyed at exit.
    static auto* table = new StateTable<Tree>;
    return *table;
}

// Id 0 becomes a null handle, so an empty selection and the parent of a top-level item both reach
// the caller as no item.
HTREEITEM Handle(UINT_PTR id) { return reinterpret_cast<HTREEITEM>(id); }

// An item as a notification carries it.
struct Snapshot {
    UINT_PTR id = 0;
    UINT state = 0;
    LPARAM param = 0;
    int image = 0;
    int selectedImage = 0;
    int children = 0;
    std::u16string text;
};

// Copies what a notification needs so that it can be sent after the lock is released; call it with
// the lock held. Id 0 or a missing item gives an empty snapshot with id 0, which is how no old or
// no new selection is reported. The children value is flattened to 0 or 1.
Snapshot Snap(Tree& t, UINT_PTR id) {
    Snapshot s;
    auto it = t.nodes.find(id);
    if (id == 0 || it == t.nodes.end()) return s;
    const Node& n = it->second;
    s = {id, n.state, n.param, n.image, n.selectedImage, t.HasChildren(n) ? 1 : 0, n.text};
    return s;
}

// Works for the A and W records alike. The record points into buffer, so the buffer must outlive
// the send; NotifyTree keeps it as a local until the reply is in.
template <class Item, class Char>
void Fill(Item* item, const Snapshot& s, bool full, std::basic_string<Char>* buffer) {
    item->hItem = Handle(s.id);
    item->lParam = s.param;
    item->mask = TVIF_HANDLE | TVIF_PARAM;
    // The short form carries just the handle and the lParam, as the deletion notice uses it. An
    // empty snapshot stops here as well, leaving a null handle and no text.
    if (!full || s.id == 0) return;
    item->mask |= TVIF_STATE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    item->state = s.state;
    item->stateMask = 0xFFFF;
    item->iImage = s.image;
    item->iSelectedImage = s.selectedImage;
    item->cChildren = s.children;
    item->pszText = buffer->data();
    // Counts the terminator: a text of three characters gives 4.
    item->cchTextMax = static_cast<int>(buffer->size() + 1);
}

// Sends an NMTREEVIEW in the parent's width.
LRESULT NotifyTree(HWND h, const Tree& t, UINT codeA, UINT codeW, UINT action,
                   const Snapshot* oldItem, const Snapshot* newItem, bool full = true) {
    // The result is the parent's reply, which Expand and Select read as a refusal when it is
    // nonzero. Call it without the lock, since the handler may send tree messages back before it
    // returns.
    HWND target = t.notify;
    if (t.unicode) {
        NMTREEVIEWW nm{};
        nm.action = action;
        std::u16string oldText = oldItem ? oldItem->text : u"";
        std::u16string newText = newItem ? newItem->text : u"";
        if (oldItem) Fill(&nm.itemOld, *oldItem, full, &oldText);
        if (newItem) Fill(&nm.itemNew, *newItem, full, &newText);
        return SendNotify(h, target, codeW, &nm.hdr);
    }
    NMTREEVIEWA nm{};
    nm.action = action;
    std::string oldText = oldItem ? WideToAnsi(oldItem->text) : "";
    std::string newText = newItem ? WideToAnsi(newItem->text) : "";
    if (oldItem) Fill(&nm.itemOld, *oldItem, full, &oldText);
    if (newItem) Fill(&nm.itemNew, *newItem, full, &newText);
    return SendNotify(h, target, codeA, &nm.hdr);
}

// The operations behind the messages, made afresh for each message or user action and holding no
// state of its own. Its shared pointer keeps the tree alive even if a handler destroys the window,
// and so removes the table's entry, in the middle of an operation.
class TreeView {
public:
    TreeView(HWND h, std::shared_ptr<Tree> t) : h_(h), t_(std::move(t)) {}

    HTREEITEM Insert(const void* insert, bool wide) {
        if (!insert) return nullptr;
        // The A and W records have the same layout apart from the text pointer.
        const auto* is = static_cast<const TVINSERTSTRUCTW*>(insert);
        const TVITEMEXW& in = is->itemex;
        std::u16string text;
        bool callback = false;
        if (in.mask & TVIF_TEXT) {
            // The callback marker is a special pointer value, not an address, so it has to be
            // recognised before TextIn would read from it.
            callback = in.pszText == LPSTR_TEXTCALLBACKW;
            if (!callback) text = TextIn(in.pszText, wide);
        }
        std::lock_guard<std::mutex> guard(t_->m);
        Node* parent = t_->FindOrRoot(is->hParent);
        if (!parent) return nullptr;
        UINT_PTR parentId = parent->id;
        UINT_PTR id = t_->nextId++;
        Node node;
        node.id = id;
        node.parent = parentId;
        node.text = std::move(text);
        node.textCallback = callback;
        if (in.mask & TVIF_IMAGE) node.image = in.iImage;
        if (in.mask & TVIF_SELECTEDIMAGE) node.selectedImage = in.iSelectedImage;
        if (in.mask & TVIF_PARAM) node.param = in.lParam;
        if (in.mask & TVIF_STATE)
            node.state = in.state & in.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        if (in.mask & TVIF_CHILDREN) node.children = in.cChildren;
        if (in.mask & TVIF_INTEGRAL) node.integral = in.iIntegral;
        // The reference stays valid when the new node is added to the map below, because std::map
        // does not move its elements.
        std::vector<UINT_PTR>& kids = t_->nodes[parentId].kids;
        // The end is the default: it serves TVI_LAST, a null hInsertAfter and a sibling handle
        // that is not under this parent.
        auto where = kids.end();
        if (is->hInsertAfter == TVI_FIRST) {
            where = kids.begin();
        } else if (is->hInsertAfter == TVI_SORT) {
            where = std::find_if(kids.begin(), kids.end(), [&](UINT_PTR k) {
                // Stops at the first sibling that sorts after the new text, so equal texts keep
                // their order of insertion: b goes between a and c, and a second b after the
                // first. This relies on the siblings being sorted already. An item with callback
                // text compares as an empty string.
                return CompareNoCase(t_->nodes[k].text, node.text) > 0;
            });
        } else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST) {
            auto after =
                std::find(kids.begin(), kids.end(), reinterpret_cast<UINT_PTR>(is->hInsertAfter));
            if (after != kids.end()) where = after + 1;
        }
        kids.insert(where, id);
        t_->nodes[id] = std::move(node);
        return Handle(id);
    }

    // Removes an item with its subtree, or all items for null or TVI_ROOT. The order matters: move
    // the caret away, unlink the top item from its parent, then notify and erase item by item.
    // FALSE means the handle was unknown.
    BOOL Delete(HTREEITEM item) {
        std::vector<UINT_PTR> doomed;
        UINT_PTR top;
        UINT_PTR newCaret = 0;
        bool moveCaret = false;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            Node* node = t_->FindOrRoot(item);
            if (!node) return FALSE;
            top = node->id;
            Collect(top, &doomed);
            // The caret is affected when it sits on the deleted item or anywhere below it. The
            // replacement is the next sibling, else the previous one, else the parent: among 2, 3,
            // 4, deleting 3 selects 4 and deleting 4 selects 3. A sole top-level item has parent
            // 0, which clears the selection, as does deleting everything.
            if (t_->caret && t_->IsAncestor(top, t_->caret)) {
                moveCaret = true;
                if (top != 0) {
                    auto& kids = t_->nodes[node->parent].kids;
                    auto at = std::find(kids.begin(), kids.end(), top);
                    if (at + 1 != kids.end()) {
                        newCaret = *(at + 1);
                    } else if (at != kids.begin()) {
                        newCaret = *(at - 1);
                    } else {
                        newCaret = node->parent;
                    }
                }
            }
        }
        // Done while the doomed items are still complete, so the selection notifications can
        // describe the old item. It is forced, as a refusal would leave the caret on an item about
        // to vanish.
        if (moveCaret) Select(newCaret, TVC_UNKNOWN, true);
        {
            // Unlinking comes before the notices, so a walk from the root during a handler no
            // longer reaches the doomed items, though their handles still resolve. The root keeps
            // its node and just loses its kids. The lookup is repeated because the selection
            // handlers may already have deleted the item.
            std::lock_guard<std::mutex> guard(t_->m);
            if (top == 0) {
                t_->nodes[0].kids.clear();
            } else if (auto it = t_->nodes.find(top); it != t_->nodes.end()) {
                auto& kids = t_->nodes[it->second.parent].kids;
                kids.erase(std::remove(kids.begin(), kids.end(), top), kids.end());
            }
        }
        // Children before their parent; each item is still there while the
        // parent hears of it.
        for (UINT_PTR id : doomed) {
            Snapshot gone;
            {
                std::lock_guard<std::mutex> guard(t_->m);
                // A handler may have deleted this item itself during an earlier notice; skipping
                // it avoids a second notice for the same item.
                if (!t_->nodes.count(id)) continue;
                gone = Snap(*t_, id);
            }
            NotifyTree(h_, *t_, TVN_DELETEITEMA, TVN_DELETEITEMW, 0, &gone, nullptr, false);
            std::lock_guard<std::mutex> guard(t_->m);
            t_->nodes.erase(id);
            // Checked again after the notice, since the handler may have put the caret or the drop
            // highlight on this item meanwhile.
            if (t_->caret == id) t_->caret = 0;
            if (t_->drop == id) t_->drop = 0;
        }
        return TRUE;
    }

    // Answers TVM_GETNEXTITEM in two steps: codes that need no real item first, then those
    // relative to an item, for which an unknown handle gives null.
    HTREEITEM Next(UINT code, HTREEITEM item) {
        std::lock_guard<std::mutex> guard(t_->m);
        switch (code) {
            case TVGN_ROOT:
            // No scroll position is kept, so the first visible item is simply the first top-level
            // one.
            case TVGN_FIRSTVISIBLE: {
                auto& kids = t_->nodes[0].kids;
                return kids.empty() ? nullptr : Handle(kids.front());
            }
            case TVGN_CARET:
                return Handle(t_->caret);
            case TVGN_DROPHILITE:
                return Handle(t_->drop);
            case TVGN_LASTVISIBLE: {
                std::vector<std::pair<UINT_PTR, int>> visible;
                t_->Visible(0, 0, &visible);
                return visible.empty() ? nullptr : Handle(visible.back().first);
            }
            case TVGN_CHILD: {
                // Null or TVI_ROOT gives the first top-level item.
                Node* n = t_->FindOrRoot(item);
                return n && !n->kids.empty() ? Handle(n->kids.front()) : nullptr;
            }
            default:
                break;
        }
        Node* n = t_->Find(item);
        if (!n) return nullptr;
        switch (code) {
            case TVGN_PARENT:
                return Handle(n->parent);
            case TVGN_NEXT:
            case TVGN_PREVIOUS: {
                auto& kids = t_->nodes[n->parent].kids;
                auto at = std::find(kids.begin(), kids.end(), n->id);
                if (code == TVGN_NEXT) return at + 1 == kids.end() ? nullptr : Handle(*(at + 1));
                return at == kids.begin() ? nullptr : Handle(*(at - 1));
            }
            case TVGN_NEXTVISIBLE:
            case TVGN_PREVIOUSVISIBLE: {
                // Rebuilds the full visible list for each call, so stepping through a large tree
                // this way costs a whole walk per step.
                std::vector<std::pair<UINT_PTR, int>> visible;
                t_->Visible(0, 0, &visible);
                auto at = std::find_if(visible.begin(), visible.end(),
                                       [&](auto& v) { return v.first == n->id; });
                // The item exists but lies under a collapsed ancestor, so it has no visible
                // neighbours.
                if (at == visible.end()) return nullptr;
                if (code == TVGN_NEXTVISIBLE)
                    return at + 1 == visible.end() ? nullptr : Handle((at + 1)->first);
                return at == visible.begin() ? nullptr : Handle((at - 1)->first);
            }
            default:
                return nullptr;
        }
    }

    // TVM_EXPAND, and the user's toggling (byUser: notified every time).
    BOOL Expand(HTREEITEM item, UINT code, bool byUser) {
        Snapshot snap;
        UINT action;
        bool notify;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            Node* n = t_->Find(item);
            if (!n) return FALSE;
            // The low two bits hold the action; flags such as TVE_COLLAPSERESET lie above them and
            // are tested on code itself.
            action = code & 3;
            bool expanded = n->state & TVIS_EXPANDED;
            if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
            if (action != TVE_EXPAND && action != TVE_COLLAPSE) return FALSE;
            if (!t_->HasChildren(*n)) return FALSE;
            // Already in the wanted state: expanding an expanded item compares true with true,
            // collapsing a collapsed one false with false. The reset flag lets an already
            // collapsed item through, so that its children can still be removed.
            if ((action == TVE_EXPAND) == expanded && !(code & TVE_COLLAPSERESET)) return FALSE;
            // A program's request is announced until the item has been expanded once, which is
            // when a parent typically adds the children. Collapsing with reset clears that mark
            // further down, so the next expansion is announced again. The value is fixed here, and
            // both notifications of this call follow it.
            notify = byUser || !(n->state & TVIS_EXPANDEDONCE);
            snap = Snap(*t_, n->id);
        }
        // A nonzero reply refuses the change before any state has been touched.
        if (notify &&
            NotifyTree(h_, *t_, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDINGW, action, nullptr, &snap))
            return FALSE;
        UINT_PTR id = snap.id;
        bool moveCaret = false;
        std::vector<UINT_PTR> reset;
        {
            // The expanding handler ran without the lock and may have deleted the item or added
            // children to it, so nothing found before the send is reused except the id.
            std::lock_guard<std::mutex> guard(t_->m);
            auto it = t_->nodes.find(id);
            if (it == t_->nodes.end()) return FALSE;
            Node& n = it->second;
            if (action == TVE_EXPAND) {
                n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            } else {
                n.state &= ~static_cast<UINT>(TVIS_EXPANDED);
                if (code & TVE_COLLAPSERESET) {
                    n.state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
                    // Copied, because each Delete below edits the real list.
                    reset = n.kids;
                }
                // A caret inside the collapsing subtree would become invisible, so it moves up to
                // the collapsed item. A caret on the item itself can stay.
                moveCaret = t_->caret && t_->caret != id && t_->IsAncestor(id, t_->caret);
            }
            // Taken again so that the expanded notification carries the new state bits.
            snap = Snap(*t_, id);
        }
        if (moveCaret) Select(id, TVC_UNKNOWN, true);
        // After the caret has moved, so these deletions need not choose a new selection among
        // siblings that are going too. A child some handler has already removed just returns
        // FALSE.
        for (UINT_PTR kid : reset) Delete(Handle(kid));
        if (notify)
            NotifyTree(h_, *t_, TVN_ITEMEXPANDEDA, TVN_ITEMEXPANDEDW, action, nullptr, &snap);
        return TRUE;
    }

    // Makes an item visible by expanding its collapsed ancestors; there is no scrolling. An
    // unknown id is ignored.
    void ShowItem(UINT_PTR id) {
        std::vector<UINT_PTR> ancestors;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            if (!t_->nodes.count(id)) return;
            for (UINT_PTR p = t_->nodes[id].parent; p != 0; p = t_->nodes[p].parent)
                ancestors.push_back(p);
        }
        // The list was gathered from the item upwards, so it is walked backwards to expand the
        // outermost ancestor first. Each one's state is read afresh, as handlers run in between;
        // an ancestor that has vanished counts as expanded and is skipped. A refused expansion
        // does not stop the rest.
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            bool expanded;
            {
                std::lock_guard<std::mutex> guard(t_->m);
                auto n = t_->nodes.find(*it);
                expanded = n == t_->nodes.end() || (n->second.state & TVIS_EXPANDED);
            }
            if (!expanded) Expand(Handle(*it), TVE_EXPAND, false);
        }
    }

    // Moves the caret; `forced` ignores a refusal (the old item is going away).
    BOOL Select(UINT_PTR id, UINT action, bool forced) {
        Snapshot oldSnap, newSnap;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            if (id != 0 && !t_->nodes.count(id)) return FALSE;
            if (t_->caret == id) return TRUE;
            oldSnap = Snap(*t_, t_->caret);
            newSnap = Snap(*t_, id);
        }
        // The question is sent even when forced; just its answer is disregarded.
        if (NotifyTree(h_, *t_, TVN_SELCHANGINGA, TVN_SELCHANGINGW, action, &oldSnap, &newSnap) &&
            !forced)
            return FALSE;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            // Clears the bit on whatever is the caret now, which may differ from the first
            // snapshot if the handler changed the selection itself.
            if (auto it = t_->nodes.find(t_->caret); it != t_->nodes.end())
                it->second.state &= ~static_cast<UINT>(TVIS_SELECTED);
            // The target may have been deleted during the question; the selection is then cleared
            // instead of pointing at a missing item.
            if (!t_->nodes.count(id)) id = 0;
            t_->caret = id;
            if (id) t_->nodes[id].state |= TVIS_SELECTED;
            // Both snapshots are renewed so the report shows the changed selected bits. If the old
            // item has gone, its snapshot is empty.
            oldSnap = Snap(*t_, oldSnap.id);
            newSnap = Snap(*t_, id);
        }
        NotifyTree(h_, *t_, TVN_SELCHANGEDA, TVN_SELCHANGEDW, action, &oldSnap, &newSnap);
        if (id) ShowItem(id);
        return TRUE;
    }

    BOOL SelectItem(UINT code, HTREEITEM item) {
        UINT_PTR id = reinterpret_cast<UINT_PTR>(item);
        {
            std::lock_guard<std::mutex> guard(t_->m);
            // A null item passes and clears the selection or highlight; a nonnull handle must name
            // a real item, so TVI_ROOT fails here.
            if (item && !t_->Find(item)) return FALSE;
            if (code == TVGN_DROPHILITE) {
                // The drop highlight moves without notifying the parent, so the whole change fits
                // under one lock.
                if (auto it = t_->nodes.find(t_->drop); it != t_->nodes.end())
                    it->second.state &= ~static_cast<UINT>(TVIS_DROPHILITED);
                t_->drop = id;
                if (id) t_->nodes[id].state |= TVIS_DROPHILITED;
                return TRUE;
            }
        }
        // With no scroll position to set, this comes down to making the item visible.
        if (code == TVGN_FIRSTVISIBLE) {
            if (id) ShowItem(id);
            return TRUE;
        }
        if (code != TVGN_CARET) return FALSE;
        return Select(id, TVC_UNKNOWN, false);
    }

    BOOL GetItem(void* record, bool wide) {
        if (!record) return FALSE;
        // The A and W records differ just in the type of the text pointer, so one cast serves both
        // and wide tells how to treat the text.
        auto* item = static_cast<TVITEMW*>(record);
        bool callback;
        std::u16string text;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            Node* n = t_->Find(item->hItem);
            if (!n) return FALSE;
            if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
            if (item->mask & TVIF_IMAGE) item->iImage = n->image;
            if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
            if (item->mask & TVIF_PARAM) item->lParam = n->param;
            if (item->mask & TVIF_CHILDREN)
                item->cChildren =
                    n->children == kAutoChildren ? (n->kids.empty() ? 0 : 1) : n->children;
            // The field exists in the longer TVITEMEX record alone, so a caller that sets this
            // mask bit must have passed that record.
            if (item->mask & TVIF_INTEGRAL)
                static_cast<TVITEMEXW*>(record)->iIntegral = n->integral;
            callback = n->textCallback;
            text = n->text;
        }
        if (!(item->mask & TVIF_TEXT)) return TRUE;
        // Asks the parent, so it must come after the locked block has ended. The answer goes to
        // the caller and is not stored in the item.
        if (callback) text = AskText(item->hItem);
        TextOut(text, item->pszText, item->cchTextMax, wide);
        return TRUE;
    }

    BOOL SetItem(const void* record, bool wide) {
        if (!record) return FALSE;
        const auto* item = static_cast<const TVITEMW*>(record);
        std::lock_guard<std::mutex> guard(t_->m);
        Node* n = t_->Find(item->hItem);
        if (!n) return FALSE;
        if (item->mask & TVIF_TEXT) {
            n->textCallback = item->pszText == LPSTR_TEXTCALLBACKW;
            // Switching to callback text drops the stored text; giving a real text switches the
            // callback off again.
            n->text = n->textCallback ? u"" : TextIn(item->pszText, wide);
        }
        if (item->mask & TVIF_STATE)
            n->state = (n->state & ~item->stateMask) | (item->state & item->stateMask);
        if (item->mask & TVIF_IMAGE) n->image = item->iImage;
        if (item->mask & TVIF_SELECTEDIMAGE) n->selectedImage = item->iSelectedImage;
        if (item->mask & TVIF_PARAM) n->param = item->lParam;
        if (item->mask & TVIF_CHILDREN) n->children = item->cChildren;
        return TRUE;
    }

    BOOL Sort(HTREEITEM item, bool recurse) {
        std::lock_guard<std::mutex> guard(t_->m);
        Node* n = t_->FindOrRoot(item);
        if (!n) return FALSE;
        SortUnder(n->id, recurse);
        return TRUE;
    }

    // Sorts one level by the caller's comparison in three steps: copy the ids with their lParams,
    // sort the copy unlocked, then store the order if the children are still the same ones.
    BOOL SortCallback(const TVSORTCB* sort) {
        if (!sort || !sort->lpfnCompare) return FALSE;
        std::vector<std::pair<UINT_PTR, LPARAM>> kids;
        UINT_PTR parent;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            Node* n = t_->FindOrRoot(sort->hParent);
            if (!n) return FALSE;
            parent = n->id;
            for (UINT_PTR k : n->kids) kids.emplace_back(k, t_->nodes[k].param);
        }
        // Outside the lock: the comparison is the caller's code.
        std::stable_sort(kids.begin(), kids.end(), [&](const auto& a, const auto& b) {
            return sort->lpfnCompare(a.second, b.second, sort->lParam) < 0;
        });
        std::lock_guard<std::mutex> guard(t_->m);
        auto it = t_->nodes.find(parent);
        // The callback may have sent tree messages. A different number of children settles it at
        // once; otherwise both id lists are sorted and compared, so a mere reordering passes while
        // an item swapped for another returns FALSE and leaves the tree alone.
        if (it == t_->nodes.end() || it->second.kids.size() != kids.size()) return FALSE;
        std::vector<UINT_PTR> order;
        for (auto& k : kids) order.push_back(k.first);
        std::vector<UINT_PTR> a = order, b = it->second.kids;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) return FALSE;
        it->second.kids = std::move(order);
        return TRUE;
    }

    // Plays the custom draw conversation without drawing anything: one notice before painting, one
    // per visible item if the parent asks for them, and closing notices where requested.
    void CustomDraw() {
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.clrText = t_->textColor;
        cd.clrTextBk = t_->back;
        LRESULT want = SendNotify(h_, t_->notify, NM_CUSTOMDRAW, &cd.nmcd.hdr);
        // The reply to the first notice decides which of the later ones are sent.
        if (want & CDRF_NOTIFYITEMDRAW) {
            // The list is a copy of ids, since a handler may change the tree between items. Each
            // item is looked up again, and those deleted meanwhile are skipped.
            std::vector<std::pair<UINT_PTR, int>> visible;
            {
                std::lock_guard<std::mutex> guard(t_->m);
                t_->Visible(0, 0, &visible);
            }
            for (auto& [id, depth] : visible) {
                NMTVCUSTOMDRAW item{};
                {
                    std::lock_guard<std::mutex> guard(t_->m);
                    auto it = t_->nodes.find(id);
                    if (it == t_->nodes.end()) continue;
                    item.nmcd.lItemlParam = it->second.param;
                    item.nmcd.uItemState = (it->second.state & TVIS_SELECTED) ? CDIS_SELECTED : 0;
                }
                item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                item.nmcd.dwItemSpec = id;
                item.iLevel = depth;
                item.clrText = t_->textColor;
                item.clrTextBk = t_->back;
                LRESULT itemWant = SendNotify(h_, t_->notify, NM_CUSTOMDRAW, &item.nmcd.hdr);
                if (itemWant & CDRF_NOTIFYPOSTPAINT) {
                    // The same record is sent again, so whatever the handler wrote into it for the
                    // first stage is still there.
                    item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                    SendNotify(h_, t_->notify, NM_CUSTOMDRAW, &item.nmcd.hdr);
                }
            }
        }
        if (want & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
            SendNotify(h_, t_->notify, NM_CUSTOMDRAW, &cd.nmcd.hdr);
        }
    }

private:
    // The item and everything under it, children before their parent.
    void Collect(UINT_PTR id, std::vector<UINT_PTR>* out) {
        std::vector<UINT_PTR> stack{id};
        std::vector<UINT_PTR> order;
        while (!stack.empty()) {
            UINT_PTR n = stack.back();
            stack.pop_back();
            order.push_back(n);
            for (UINT_PTR kid : t_->nodes[n].kids) stack.push_back(kid);
        }
        // The walk puts each parent before its children, so reading it backwards gives the
        // promised order: item 1 with kids 2 and 3 is visited as 1, 3, 2 and returned as 2, 3, 1.
        // The hidden root is left out, which keeps it from being erased when the whole tree is
        // cleared.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (*it != 0) out->push_back(*it);
    }

    // Runs entirely under the caller's lock, so it compares the stored texts and does not ask the
    // parent; items with callback text compare as empty strings. The sort is stable, so equal
    // texts keep their order. An explicit stack replaces recursion, as depth has no limit.
    void SortUnder(UINT_PTR id, bool recurse) {
        std::vector<UINT_PTR> stack{id};
        while (!stack.empty()) {
            UINT_PTR n = stack.back();
            stack.pop_back();
            auto& kids = t_->nodes[n].kids;
            std::stable_sort(kids.begin(), kids.end(), [&](UINT_PTR a, UINT_PTR b) {
                return CompareNoCase(t_->nodes[a].text, t_->nodes[b].text) < 0;
            });
            if (recurse) stack.insert(stack.end(), kids.begin(), kids.end());
        }
    }

    // Gets a callback item's text from the parent in the width it asked for. Call it without the
    // lock: it locks briefly to read the lParam and then sends. An item deleted in between is
    // asked about with lParam 0.
    std::u16string AskText(HTREEITEM item) {
        LPARAM param;
        {
            std::lock_guard<std::mutex> guard(t_->m);
            Node* n = t_->Find(item);
            param = n ? n->param : 0;
        }
        if (t_->unicode) {
            WCHAR buffer[260] = {};
            NMTVDISPINFOW di{};
            di.item.mask = TVIF_TEXT;
            di.item.hItem = item;
            di.item.lParam = param;
            di.item.pszText = buffer;
            di.item.cchTextMax = 260;
            SendNotify(h_, t_->notify, TVN_GETDISPINFOW, &di.hdr);
            // The handler may fill the buffer or point pszText at a string of its own, so the
            // pointer is read back rather than the buffer. Null or the callback marker itself
            // counts as no text.
            if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKW) return {};
            return std::u16string(WideView(di.item.pszText));
        }
        char buffer[260] = {};
        NMTVDISPINFOA di{};
        di.item.mask = TVIF_TEXT;
        di.item.hItem = item;
        di.item.lParam = param;
        di.item.pszText = buffer;
        di.item.cchTextMax = 260;
        SendNotify(h_, t_->notify, TVN_GETDISPINFOA, &di.hdr);
        if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKA) return {};
        return AnsiToWide(di.item.pszText);
    }

    HWND h_;
    std::shared_ptr<Tree> t_;
};

// Stores a new value under the lock and returns the previous one, which is what the TVM_SET
// messages using it answer with.
template <class T>
T Swap(std::mutex& m, T& slot, T value) {
    std::lock_guard<std::mutex> guard(m);
    return std::exchange(slot, value);
}

LRESULT CALLBACK TreeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // State is created with the first creation message, then the message goes on to default
    // handling through the switch below. Messages that arrive before this or after WM_NCDESTROY
    // find no state and get the default as well.
    if (msg == WM_NCCREATE) {
        auto t = Trees().Create(h);
        t->notify = NotifyTarget(reinterpret_cast<CREATESTRUCTW*>(lp));
    }
    // This local reference keeps the state alive to the end of the call, even if handling the
    // message destroys the window.
    auto t = Trees().Get(h);
    if (!t) return DefWindowProcW(h, msg, wp, lp);
    TreeView view(h, t);
    switch (msg) {
        case WM_CREATE:
            t->unicode = QueryUnicode(h, t->notify);
            return 0;
        case WM_DESTROY:
            // Done while the window still exists, so the parent gets a deletion notice per item
            // and can release what its lParams refer to. The state itself goes later, at
            // WM_NCDESTROY.
            view.Delete(TVI_ROOT);
            return 0;
        case WM_NCDESTROY:
            Trees().Remove(h);
            return DefWindowProcW(h, msg, wp, lp);
        case WM_PAINT:
            view.CustomDraw();
            return DefWindowProcW(h, msg, wp, lp);  // validates, so WM_PAINT stops coming
        case WM_NOTIFYFORMAT:
            // With NF_REQUERY the parent's preference is asked for again; any other query is just
            // answered with the current width.
            if (lp == NF_REQUERY) t->unicode = QueryUnicode(h, t->notify);
            return t->unicode ? NFR_UNICODE : NFR_ANSI;
        case CCM_SETUNICODEFORMAT:
            return Swap(t->m, t->unicode, wp != 0) ? TRUE : FALSE;
        case CCM_GETUNICODEFORMAT:
            return t->unicode ? TRUE : FALSE;
        case TVM_INSERTITEMA:
        case TVM_INSERTITEMW:
            return reinterpret_cast<LRESULT>(
                view.Insert(reinterpret_cast<const void*>(lp), msg == TVM_INSERTITEMW));
        case TVM_DELETEITEM:
            return view.Delete(reinterpret_cast<HTREEITEM>(lp));
        case TVM_EXPAND:
            return view.Expand(reinterpret_cast<HTREEITEM>(lp), static_cast<UINT>(wp), false);
        case TVM_GETCOUNT: {
            std::lock_guard<std::mutex> guard(t->m);
            // Leaves out the hidden root, so an empty tree counts 0.
            return static_cast<LRESULT>(t->nodes.size() - 1);
        }
        case TVM_GETVISIBLECOUNT: {
            RECT rc{};
            GetClientRect(h, &rc);
            std::lock_guard<std::mutex> guard(t->m);
            // Counts the whole rows that fit in the client area, not the items present: a height
            // of 100 with 16 per row gives 6.
            return t->itemHeight > 0 ? (rc.bottom - rc.top) / t->itemHeight : 0;
        }
        case TVM_GETINDENT:
            return t->indent;
        case TVM_SETINDENT:
            t->indent = std::max(0, static_cast<int>(wp));
            return 0;
        case TVM_GETITEMHEIGHT:
            return t->itemHeight;
        case TVM_SETITEMHEIGHT:
            return Swap(t->m, t->itemHeight,
                        static_cast<int>(wp) == -1 ? 16 : std::max(1, static_cast<int>(wp)));
        case TVM_GETIMAGELIST:
        case TVM_SETIMAGELIST: {
            if (wp != TVSIL_NORMAL && wp != TVSIL_STATE) return 0;
            HIMAGELIST& slot = wp == TVSIL_NORMAL ? t->normal : t->stateImages;
            if (msg == TVM_GETIMAGELIST) return reinterpret_cast<LRESULT>(slot);
            return reinterpret_cast<LRESULT>(Swap(t->m, slot, reinterpret_cast<HIMAGELIST>(lp)));
        }
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(
                view.Next(static_cast<UINT>(wp), reinterpret_cast<HTREEITEM>(lp)));
        case TVM_SELECTITEM:
            return view.SelectItem(static_cast<UINT>(wp), reinterpret_cast<HTREEITEM>(lp));
        case TVM_GETITEMA:
        case TVM_GETITEMW:
            return view.GetItem(reinterpret_cast<void*>(lp), msg == TVM_GETITEMW);
        case TVM_SETITEMA:
        case TVM_SETITEMW:
            return view.SetItem(reinterpret_cast<const void*>(lp), msg == TVM_SETITEMW);
        case TVM_GETITEMSTATE: {
            std::lock_guard<std::mutex> guard(t->m);
            Node* n = t->Find(reinterpret_cast<HTREEITEM>(wp));
            // Here wParam is the item and lParam the mask of wanted bits; an unknown item reads as
            // 0.
            return n ? (n->state & static_cast<UINT>(lp)) : 0;
        }
        case TVM_SORTCHILDREN:
            return view.Sort(reinterpret_cast<HTREEITEM>(lp), wp != 0);
        case TVM_SORTCHILDRENCB:
            return view.SortCallback(reinterpret_cast<const TVSORTCB*>(lp));
        case TVM_ENSUREVISIBLE:
            view.ShowItem(static_cast<UINT_PTR>(lp));
            return 0;
        case TVM_SETBKCOLOR:
            return Swap(t->m, t->back, static_cast<COLORREF>(lp));
        case TVM_GETBKCOLOR:
            return t->back;
        case TVM_SETTEXTCOLOR:
            return Swap(t->m, t->textColor, static_cast<COLORREF>(lp));
        case TVM_GETTEXTCOLOR:
            return t->textColor;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

// "tree:" then the items a user sees, one line each beneath the window's line:
// [+] collapsed or [-] expanded before an item with children, * after the
// selected one. Indentation stops growing at 32 levels and the list at 10,000
// lines, so a pathological tree still renders in bounded space.
std::string DescribeTree(HWND h) {
    constexpr int kMaxIndent = 32;
    constexpr size_t kMaxLines = 10000;
    auto t = Trees().Get(h);
    if (!t) return {};
    // Two spaces per window level plus two more set the items below their window's line; each
    // item's own depth adds to that. A window at depth 1 gives 4 spaces, and a child of a
    // top-level item there gets 6.
    std::string pad(static_cast<size_t>(RenderDepth(h)) * 2 + 2, ' ');
    std::lock_guard<std::mutex> guard(t->m);
    std::vector<std::pair<UINT_PTR, int>> visible;
    t->Visible(0, 0, &visible);
    if (visible.empty()) return {};
    std::string out = "tree:";
    for (size_t i = 0; i < visible.size() && i < kMaxLines; ++i) {
        auto [id, depth] = visible[i];
        const Node& n = t->nodes[id];
        out += "\n" + pad + std::string(static_cast<size_t>(std::min(depth, kMaxIndent)) * 2, ' ');
        if (t->HasChildren(n)) out += (n.state & TVIS_EXPANDED) ? "[-] " : "[+] ";
        // Callback text is shown as a placeholder. Asking the parent would mean sending a message
        // while the lock is held.
        out += Utf16ToUtf8(n.textCallback ? u"(callback)" : n.text);
        if (id == t->caret) out += "*";
    }
    // With 10,003 visible items the list ends in a line saying 3 more.
    if (visible.size() > kMaxLines)
        out += "\n" + pad + "... " + std::to_string(visible.size() - kMaxLines) + " more";
    return out;
}

// Its constructor runs while static objects are initialised, so the class and its describer are
// registered without an explicit call.
struct Registrar {
    Registrar() {
        RegisterControlClass(WC_TREEVIEWW, TreeProc);
        RegisterWindowDescriber(WC_TREEVIEWW, DescribeTree);
    }
} registrar;

}  // namespace
}  // namespace plat::cc

namespace plat {

// Plays a mouse click: the parent hears of it first, and a nonzero reply suppresses the built-in
// reaction. After that a left click selects and a double click toggles, while a right click does
// nothing more. A left click with a null item clears the selection.
void TreeViewUserClick(HWND tree, HTREEITEM item, TreeClick click) {
    auto t = cc::Trees().Get(tree);
    if (!t) return;
    NMHDR nm{};
    UINT code = click == TreeClick::Left     ? NM_CLICK
                : click == TreeClick::Double ? NM_DBLCLK
                                             : NM_RCLICK;
    LRESULT handled = cc::SendNotify(tree, t->notify, code, &nm);
    cc::TreeView view(tree, t);
    if (click == TreeClick::Left && !handled)
        view.Select(reinterpret_cast<UINT_PTR>(item), TVC_BYMOUSE, false);
    if (click == TreeClick::Double && !handled) view.Expand(item, TVE_TOGGLE, true);
}

// Toggles directly, without a click notice. As a user action it sends the expanding and expanded
// notifications even for an item that has been expanded before.
void TreeViewUserToggle(HWND tree, HTREEITEM item) {
    auto t = cc::Trees().Get(tree);
    if (!t) return;
    cc::TreeView(tree, t).Expand(item, TVE_TOGGLE, true);
}

}  // namespace plat
