// The configuration manager's walk over the tree of present device nodes.
#include <algorithm>

#include "DeviceCommon.h"
#include "cfgmgr32.h"
#include "plat/Ansi.h"
#include "machine/Unicode.h"

namespace plat {
namespace {

enum class Link { Child, Sibling, Parent };

// The node of a DEVINST: the root, a node of the tree (present or not), or none.
struct Located {
    // The root has no entry of its own in the stored tree, so this flag stands for it and node
    // stays null.
    bool root = false;
    // Points into the vector given to Locate, so it holds only while that vector lives unchanged.
    const DeviceNode* node = nullptr;
};

// Works in two steps: the number gives an instance id from the process's table, then the id is
// searched in the tree. A number never handed out ends in CR_INVALID_DEVNODE. A number whose node
// has left the tree still yields its id, but ends in CR_NO_SUCH_DEVNODE.
CONFIGRET Locate(const std::vector<DeviceNode>& tree, DEVINST devInst, Located* out,
                 std::string* id) {
    if (!InstanceIdOf(devInst, id)) return CR_INVALID_DEVNODE;
    if (EqualIdNoCase(*id, kRootInstanceId)) {
        out->root = true;
        return CR_SUCCESS;
    }
    for (const DeviceNode& n : tree) {
        if (EqualIdNoCase(n.instanceId, *id)) {
            out->node = &n;
            return CR_SUCCESS;
        }
    }
    return CR_NO_SUCH_DEVNODE;
}

// Answers from a fresh copy of the tree, so two calls in a row may see different trees. The result
// is written only on success, and it is a number from DevInstOf, which gives a neighbour one when
// it has none yet.
CONFIGRET Walk(PDEVINST result, DEVINST devInst, ULONG flags, Link link) {
    if (!result) return CR_INVALID_POINTER;
    if (flags) return CR_INVALID_FLAG;
    WatchDeviceTreeChanges();
    std::vector<DeviceNode> tree;
    if (LoadDeviceTree(&tree)) return CR_REGISTRY_ERROR;
    Located at;
    std::string id;
    if (CONFIGRET rc = Locate(tree, devInst, &at, &id)) return rc;
    // A node that is stored but not present can be named by IdOf, yet it cannot be a starting
    // point here.
    if (at.node && !at.node->present) return CR_NO_SUCH_DEVNODE;
    // A node stored without a parent hangs directly below the root. Both the search for children
    // and the search for siblings rely on this.
    auto parentOf = [](const DeviceNode& n) {
        return n.parent.empty() ? std::string(kRootInstanceId) : n.parent;
    };
    switch (link) {
        case Link::Parent:
            if (at.root) return CR_NO_SUCH_DEVNODE;
            *result = DevInstOf(parentOf(*at.node));
            return CR_SUCCESS;
        case Link::Child:
            // The first match in tree order is the first child; CM_Get_Sibling goes on from there
            // in the same order.
            for (const DeviceNode& n : tree) {
                if (n.present && EqualIdNoCase(parentOf(n), id)) {
                    *result = DevInstOf(n.instanceId);
                    return CR_SUCCESS;
                }
            }
            return CR_NO_SUCH_DEVNODE;
        case Link::Sibling: {
            if (at.root) return CR_NO_SUCH_DEVNODE;
            std::string parent = parentOf(*at.node);
            bool after = false;
            // Siblings are the later nodes with the same parent. With present children A, B and C,
            // starting at B skips A, sets after at B and returns C; starting at C finds nothing,
            // which ends a caller's enumeration. The address comparison works because at.node
            // points into this same vector.
            for (const DeviceNode& n : tree) {
                if (&n == at.node) {
                    after = true;
                } else if (after && n.present && EqualIdNoCase(parentOf(n), parent)) {
                    *result = DevInstOf(n.instanceId);
                    return CR_SUCCESS;
                }
            }
            return CR_NO_SUCH_DEVNODE;
        }
    }
    return CR_FAILURE;
}

// Does not ask for presence, so an unplugged device that is still stored keeps its readable id.
CONFIGRET IdOf(DEVINST devInst, std::string* id) {
    std::vector<DeviceNode> tree;
    if (LoadDeviceTree(&tree)) return CR_REGISTRY_ERROR;
    Located at;
    return Locate(tree, devInst, &at, id);
}

// The length counts characters of the buffer's type. For the id "ABC", length 2 copies "AB" and
// answers CR_BUFFER_SMALL, length 3 copies all without a terminator and succeeds, and length 4
// adds the terminator.
template <class Char>
CONFIGRET CopyId(const std::basic_string<Char>& id, Char* buffer, ULONG length) {
    size_t n = std::min<size_t>(id.size(), length);
    std::copy(id.begin(), id.begin() + static_cast<ptrdiff_t>(n), buffer);
    if (n < id.size()) return CR_BUFFER_SMALL;
    if (n < length) buffer[n] = 0;
    return CR_SUCCESS;
}

// The opposite way of Locate: from an id to a number.
CONFIGRET LocateNode(PDEVINST result, const std::string& id, ULONG flags) {
    if (!result) return CR_INVALID_POINTER;
    if (flags & ~CM_LOCATE_DEVNODE_BITS) return CR_INVALID_FLAG;
    // Answered before the tree is read, so the root is found even when the store cannot be read.
    if (id.empty() || EqualIdNoCase(id, kRootInstanceId)) {
        *result = DevInstOf(kRootInstanceId);
        return CR_SUCCESS;
    }
    if (id.size() > kMaxInstanceIdLength) return CR_INVALID_DEVICE_ID;
    std::vector<DeviceNode> tree;
    if (LoadDeviceTree(&tree)) return CR_REGISTRY_ERROR;
    for (const DeviceNode& n : tree) {
        if (!EqualIdNoCase(n.instanceId, id)) continue;
        // Ids are matched before presence is looked at: a stored but absent node is found only
        // when the caller asks for phantoms.
        if (!n.present && !(flags & CM_LOCATE_DEVNODE_PHANTOM)) return CR_NO_SUCH_DEVNODE;
        *result = DevInstOf(n.instanceId);
        return CR_SUCCESS;
    }
    return CR_NO_SUCH_DEVNODE;
}

}  // namespace
}  // namespace plat

using namespace plat;

CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags) {
    return Walk(pdnDevInst, dnDevInst, ulFlags, Link::Child);
}

CONFIGRET WINAPI CM_Get_Sibling(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags) {
    return Walk(pdnDevInst, dnDevInst, ulFlags, Link::Sibling);
}

CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags) {
    return Walk(pdnDevInst, dnDevInst, ulFlags, Link::Parent);
}

// The size leaves out the terminator, so a caller that wants a terminated id must add one. It
// counts the bytes of the stored id.
CONFIGRET WINAPI CM_Get_Device_ID_Size(PULONG pulLen, DEVINST dnDevInst, ULONG ulFlags) {
    if (!pulLen) return CR_INVALID_POINTER;
    if (ulFlags) return CR_INVALID_FLAG;
    std::string id;
    if (CONFIGRET rc = IdOf(dnDevInst, &id)) return rc;
    *pulLen = static_cast<ULONG>(id.size());
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, PSTR Buffer, ULONG BufferLen, ULONG ulFlags) {
    if (!Buffer) return CR_INVALID_POINTER;
    if (ulFlags) return CR_INVALID_FLAG;
    std::string id;
    if (CONFIGRET rc = IdOf(dnDevInst, &id)) return rc;
    // Converted before the copy, so the length is compared with the ANSI text and not with the
    // stored one.
    return CopyId(WideToAnsi(Utf8ToUtf16(id)), Buffer, BufferLen);
}

CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST dnDevInst, PWSTR Buffer, ULONG BufferLen,
                                   ULONG ulFlags) {
    if (!Buffer) return CR_INVALID_POINTER;
    if (ulFlags) return CR_INVALID_FLAG;
    std::string id;
    if (CONFIGRET rc = IdOf(dnDevInst, &id)) return rc;
    return CopyId(Utf8ToUtf16(id), Buffer, BufferLen);
}

CONFIGRET WINAPI CM_Locate_DevNodeA(PDEVINST pdnDevInst, DEVINSTID_A pDeviceID, ULONG ulFlags) {
    // A null id becomes an empty one, which LocateNode takes as the root.
    return LocateNode(pdnDevInst, pDeviceID ? Utf16ToUtf8(AnsiToWide(pDeviceID)) : std::string(),
                      ulFlags);
}

CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST pdnDevInst, DEVINSTID_W pDeviceID, ULONG ulFlags) {
    return LocateNode(pdnDevInst, Utf16ToUtf8(WideView(pDeviceID)), ulFlags);
}
