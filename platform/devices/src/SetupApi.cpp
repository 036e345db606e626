// Device information sets: a snapshot of the tree's devices that match, taken when
// the set is made; properties are read from the tree as it is at each call.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "DeviceCommon.h"
#include "plat/Ansi.h"
#include "machine/Unicode.h"
#include "setupapi.h"
#include "win32/registry.h"

namespace plat {
namespace {

// Implements the SetupDi query calls on top of the emulated device tree. A set is built once by
// MakeSet, kept in a process-wide table and named by a number that callers hold as HDEVINFO. Entry
// points look the set up with FindSet, then turn the Reserved field of the caller's structure back
// into a position in the set's vectors. Those positions must stay stable, so members are flagged
// as removed rather than erased and interfaces are only appended. The A and W variants share one
// implementation templated on the character type.
struct Member {
    std::string instanceId;
    GUID classGuid{};
    bool removed = false;  // SetupDiRemoveDevice took it out
};

// Ties an interface to its device by position in members, which stays valid because that vector
// neither shrinks nor reorders once the set is made. The entry is a copy, so the path can still be
// given out when the tree has changed since the enumeration.
struct InterfaceRef {
    size_t member;
    DeviceInterfaceEntry entry;
};

// The lock guards both vectors. It is separate from the table's lock, and no call here holds the
// two together: FindSet has released the table before its caller locks the set.
struct DevInfoSet {
    std::mutex lock;
    std::vector<Member> members;
    std::vector<InterfaceRef> interfaces;  // handed out by SetupDiEnumDeviceInterfaces
};

struct SetTable {
    std::mutex lock;
    // Handle values count up and are not handed out again after a destroy, so a stale handle is
    // not found instead of reaching a newer set.
    uintptr_t next = 0x5e70010;
    std::map<uintptr_t, std::shared_ptr<DevInfoSet>> sets;
};
// The table is allocated once and never deleted, so calls made while static objects are being
// destroyed at exit still find it intact.
SetTable& Sets() {
    static SetTable* t = new SetTable;
    return *t;
}

// Returns shared ownership: a set destroyed by another thread in the middle of a call leaves the
// table at once, but lives until that call drops its pointer. Null means an unknown or already
// destroyed handle.
std::shared_ptr<DevInfoSet> FindSet(HDEVINFO handle) {
    SetTable& t = Sets();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.sets.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.sets.end() ? nullptr : it->second;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The backslash must follow the enumerator directly, so that only whole path components match.
// With "USB", the id "USB\X\1" has its backslash at index 3 and matches, while "USBSTOR\X\1" has
// 'S' there and does not. The strict size comparison comes first because it keeps that index in
// range.
bool StartsWithEnumerator(std::string_view id, std::string_view enumerator) {
    return id.size() > enumerator.size() && id[enumerator.size()] == '\\' &&
           EqualIdNoCase(id.substr(0, enumerator.size()), enumerator);
}

// A null guid accepts a device with any interface whose class GUID can be parsed. Entries that do
// not parse are passed over and never count as a match.
bool HasInterface(const DeviceNode& node, const GUID* guid) {
    for (const auto& i : node.interfaces) {
        GUID g;
        if (!ParseGuid(i.classGuid, &g)) continue;
        if (!guid || SameGuid(g, *guid)) return true;
    }
    return false;
}

// Checks the arguments, filters one load of the tree and registers the result. Failures return
// INVALID_HANDLE_VALUE, not null, with the last error set. A filter that leaves no devices is no
// failure: the caller gets an empty set, and its first enumeration ends with ERROR_NO_MORE_ITEMS.
HDEVINFO MakeSet(const GUID* classGuid, const std::string* enumerator, DWORD flags) {
    constexpr DWORD kKnown =
        DIGCF_DEFAULT | DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE;
    if (flags & ~kKnown) {
        SetLastError(ERROR_INVALID_FLAGS);
        return INVALID_HANDLE_VALUE;
    }
    bool all = flags & DIGCF_ALLCLASSES;
    // Without DIGCF_ALLCLASSES the GUID is dereferenced further down, as a setup class or an
    // interface class, so null has to be refused here.
    if (!all && !classGuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool byInterface = flags & DIGCF_DEVICEINTERFACE;
    WatchDeviceTreeChanges();
    std::vector<DeviceNode> tree;
    if (DWORD rc = LoadDeviceTree(&tree)) {
        SetLastError(rc);
        return INVALID_HANDLE_VALUE;
    }
    // An enumerator that no device in the tree has is an error, whereas one that exists but whose
    // devices are filtered out gives an empty set. The test covers absent devices too, since it
    // runs before the DIGCF_PRESENT filter. Interface queries skip it because their enumerator may
    // be a full instance id.
    if (enumerator && !enumerator->empty() && !byInterface &&
        std::none_of(tree.begin(), tree.end(), [&](const DeviceNode& n) {
            return StartsWithEnumerator(n.instanceId, *enumerator);
        })) {
        SetLastError(ERROR_INVALID_DATA);
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_shared<DevInfoSet>();
    for (const DeviceNode& node : tree) {
        if ((flags & DIGCF_PRESENT) && !node.present) continue;
        if (enumerator && !enumerator->empty()) {
            // For interface queries the string may name one device by its complete instance id,
            // which the prefix test alone would reject because it wants a backslash after the
            // match.
            bool match = StartsWithEnumerator(node.instanceId, *enumerator) ||
                         (byInterface && EqualIdNoCase(node.instanceId, *enumerator));
            if (!match) continue;
        }
        if (byInterface) {
            // With DIGCF_DEVICEINTERFACE the GUID is compared with the classes of the device's
            // interfaces, not with its setup class. With DIGCF_ALLCLASSES as well, any readable
            // interface is enough.
            if (!HasInterface(node, all ? nullptr : classGuid)) continue;
        } else if (!all) {
            GUID g;
            if (!ParseGuid(node.classGuid, &g) || !SameGuid(g, *classGuid)) continue;
        }
        Member m;
        m.instanceId = node.instanceId;
        // The result is ignored on purpose of membership: a device whose class GUID does not parse
        // can still belong to an all-classes or interface set.
        ParseGuid(node.classGuid, &m.classGuid);
        set->members.push_back(std::move(m));
    }
    SetTable& t = Sets();
    // The table is locked only now, so loading and filtering the tree does not hold up calls on
    // other sets.
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t id = t.next;
    t.next += 0x10;
    t.sets[id] = std::move(set);
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HDEVINFO>(id);
}

// Reserved carries the position plus one, so the first member gets 1 and a zeroed structure names
// nothing. MemberOf undoes this. The caller must hold the set's lock, have checked cbSize and pass
// an index within members.
void FillInfo(const DevInfoSet& set, size_t index, SP_DEVINFO_DATA* data) {
    data->ClassGuid = set.members[index].classGuid;
    data->DevInst = DevInstOf(set.members[index].instanceId);
    data->Reserved = index + 1;
}

// The member a caller's SP_DEVINFO_DATA names; error set when it names none.
bool MemberOf(DevInfoSet& set, const SP_DEVINFO_DATA* data, size_t* index) {
    // Reserved comes from the caller, so its range is checked before it is used as an index: with
    // three members only 1 to 3 pass, giving positions 0 to 2. The caller holds the set's lock.
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved == 0 ||
        data->Reserved > set.members.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *index = data->Reserved - 1;
    if (set.members[*index].removed) {
        SetLastError(ERROR_NO_SUCH_DEVINST);
        return false;
    }
    return true;
}

// The node of the tree now: ERROR_SUCCESS, ERROR_NO_SUCH_DEVINST when the tree
// no longer holds it, or the tree's own error.
DWORD LiveNode(const std::string& instanceId, DeviceNode* out) {
    // Each call loads the tree afresh and searches it by instance id, ignoring case. Nothing is
    // cached, and the match can be moved out because this vector is local.
    std::vector<DeviceNode> tree;
    if (DWORD rc = LoadDeviceTree(&tree)) return rc;
    for (DeviceNode& n : tree) {
        if (EqualIdNoCase(n.instanceId, instanceId)) {
            *out = std::move(n);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NO_SUCH_DEVINST;
}

// A property as the strings it holds; false when the device has none.
bool PropertyStrings(const DeviceNode& n, DWORD property, DWORD* type,
                     std::vector<std::string>* out) {
    // An empty value counts as a missing property, so the caller reports ERROR_INVALID_DATA
    // instead of returning an empty string. The list variant below follows the same rule, and
    // neither touches the outputs when it returns false.
    auto one = [&](const std::string& value) {
        if (value.empty()) return false;
        *type = REG_SZ;
        *out = {value};
        return true;
    };
    auto many = [&](const std::vector<std::string>& values) {
        if (values.empty()) return false;
        *type = REG_MULTI_SZ;
        *out = values;
        return true;
    };
    switch (property) {
        case SPDRP_DEVICEDESC:
            return one(n.description);
        case SPDRP_HARDWAREID:
            return many(n.hardwareIds);
        case SPDRP_COMPATIBLEIDS:
            return many(n.compatibleIds);
        case SPDRP_SERVICE:
            return one(n.service);
        case SPDRP_CLASS:
            return one(n.className);
        case SPDRP_CLASSGUID:
            return one(n.classGuid);
        case SPDRP_DRIVER:
            return one(n.driver);
        case SPDRP_MFG:
            return one(n.manufacturer);
        case SPDRP_FRIENDLYNAME:
            return one(n.friendlyName);
        case SPDRP_LOCATION_INFORMATION:
            return one(n.location);
        case SPDRP_ENUMERATOR_NAME:
            // The enumerator is the part before the first backslash: "USB\X\1" gives "USB".
            // Without a backslash, find returns npos and substr keeps the whole id.
            return one(n.instanceId.substr(0, n.instanceId.find('\\')));
        default:
            return false;
    }
}

// The tree's strings are UTF-8 and are converted to the caller's character type on the way out.
// Only the two specializations below are defined, so another character type would not link.
template <class Char>
std::basic_string<Char> Encode(std::string_view utf8);
template <>
std::string Encode<char>(std::string_view utf8) {
    return WideToAnsi(Utf8ToUtf16(utf8));
}
template <>
std::u16string Encode<WCHAR>(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}

// Works in two steps: the instance id is copied out under the set's lock, then the tree is read
// without it. Type and required size are written before the size check, so a call with a null
// buffer and size 0 fails with ERROR_INSUFFICIENT_BUFFER but tells the caller what to allocate.
template <class Char>
BOOL GetProperty(HDEVINFO handle, PSP_DEVINFO_DATA data, DWORD property, PDWORD regType,
                 PBYTE buffer, DWORD size, PDWORD required) {
    auto set = FindSet(handle);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    std::string id;
    {
        std::lock_guard<std::mutex> guard(set->lock);
        size_t index;
        if (!MemberOf(*set, data, &index)) return FALSE;
        id = set->members[index].instanceId;
    }
    if (property >= SPDRP_MAXIMUM_PROPERTY) return Fail(ERROR_INVALID_REG_PROPERTY);
    // With this check, a null buffer implies size 0, which the later size checks turn away before
    // either memcpy.
    if (!buffer && size) return Fail(ERROR_INVALID_PARAMETER);
    DeviceNode node;
    if (DWORD rc = LiveNode(id, &node)) return Fail(rc);
    std::vector<std::string> strings;
    DWORD type = REG_NONE;
    // Config flags are a number, not a string, so they bypass PropertyStrings and are reported as
    // a REG_DWORD of zero. The device must still be in the tree, since LiveNode ran first.
    if (property == SPDRP_CONFIGFLAGS) {
        DWORD flags = 0;
        if (regType) *regType = REG_DWORD;
        if (required) *required = sizeof flags;
        if (size < sizeof flags) return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(buffer, &flags, sizeof flags);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (!PropertyStrings(node, property, &type, &strings)) return Fail(ERROR_INVALID_DATA);
    std::basic_string<Char> value;
    // Each string is followed by a terminator, and a REG_MULTI_SZ list by one more. The list "A",
    // "BC" becomes 2 + 3 + 1 = 6 characters, which is 6 bytes for char and 12 for WCHAR. Sizes
    // here are in bytes, unlike those of GetInstanceId.
    for (const auto& s : strings) {
        value += Encode<Char>(s);
        value += Char(0);
    }
    if (type == REG_MULTI_SZ) value += Char(0);
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(Char));
    if (regType) *regType = type;
    if (required) *required = bytes;
    if (size < bytes) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, value.data(), bytes);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// The character type is taken from the element type of Detail's DevicePath. The path comes from
// the entry saved by SetupDiEnumDeviceInterfaces, so the tree is not read again.
template <class Detail>
BOOL GetInterfaceDetail(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA iface, Detail* detail,
                        DWORD size, PDWORD required, PSP_DEVINFO_DATA info) {
    using Char = std::remove_extent_t<decltype(Detail::DevicePath)>;
    auto set = FindSet(handle);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(set->lock);
    if (!iface || iface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || iface->Reserved == 0 ||
        iface->Reserved > set->interfaces.size())
        return Fail(ERROR_INVALID_PARAMETER);
    // cbSize must be the size of the fixed structure, not of the buffer, which is passed
    // separately in size. A null detail is accepted only with size 0, the form used to ask for the
    // needed length.
    if (detail ? detail->cbSize != sizeof(Detail) : size != 0)
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (info && info->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    const InterfaceRef& ref = set->interfaces[iface->Reserved - 1];
    std::basic_string<Char> path = Encode<Char>(ref.entry.path);
    // Counted from the offset of DevicePath, because the text starts inside the structure and runs
    // past its declared end. A wide path of 10 characters needs that offset plus 22 bytes,
    // terminator included.
    DWORD need =
        static_cast<DWORD>(offsetof(Detail, DevicePath) + (path.size() + 1) * sizeof(Char));
    if (required) *required = need;
    // Filled before the size check, so a call that only asks for the length learns the device as
    // well.
    if (info) FillInfo(*set, ref.member, info);
    if (size < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(Char));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Size and required count characters with the terminator, not bytes: the id "A\B" needs 4, and the
// wide copy moves 8 bytes. The id comes from the snapshot, so this works for a device that has
// since left the tree, but not for one flagged as removed.
template <class Char>
BOOL GetInstanceId(HDEVINFO handle, PSP_DEVINFO_DATA data, Char* buffer, DWORD size,
                   PDWORD required) {
    auto set = FindSet(handle);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(set->lock);
    size_t index;
    if (!MemberOf(*set, data, &index)) return FALSE;
    if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
    std::basic_string<Char> id = Encode<Char>(set->members[index].instanceId);
    DWORD need = static_cast<DWORD>(id.size() + 1);
    if (required) *required = need;
    if (size < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, id.c_str(), need * sizeof(Char));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace
}  // namespace plat

using namespace plat;

// The enumerator goes from ANSI through UTF-16 to UTF-8, the encoding in which MakeSet compares it
// with instance ids. Null and an empty string both mean no enumerator filter.
HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND, DWORD Flags) {
    if (!Enumerator) return MakeSet(ClassGuid, nullptr, Flags);
    std::string e = Utf16ToUtf8(AnsiToWide(Enumerator));
    return MakeSet(ClassGuid, &e, Flags);
}

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND, DWORD Flags) {
    if (!Enumerator) return MakeSet(ClassGuid, nullptr, Flags);
    std::string e = Utf16ToUtf8(WideView(Enumerator));
    return MakeSet(ClassGuid, &e, Flags);
}

// Erasing drops only the table's reference. A second destroy of the same handle finds nothing and
// fails with ERROR_INVALID_HANDLE.
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    SetTable& t = Sets();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.sets.erase(reinterpret_cast<uintptr_t>(DeviceInfoSet)) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Callers walk from index 0 until ERROR_NO_MORE_ITEMS. A removed member is still returned here,
// but MemberOf refuses its data in later calls with ERROR_NO_SUCH_DEVINST.
BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                                  PSP_DEVINFO_DATA DeviceInfoData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    std::lock_guard<std::mutex> guard(set->lock);
    // A removed device keeps its place (as with SetupDiRemoveDevice on Windows), so a
    // walk that removes devices as it goes visits every one.
    if (MemberIndex < set->members.size()) {
        FillInfo(*set, MemberIndex, DeviceInfoData);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet,
                                              PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize) {
    return GetProperty<char>(DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType,
                             PropertyBuffer, PropertyBufferSize, RequiredSize);
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet,
                                              PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize) {
    return GetProperty<WCHAR>(DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType,
                              PropertyBuffer, PropertyBufferSize, RequiredSize);
}

// MemberIndex counts matching interfaces across all the devices searched, or within one device
// when DeviceInfoData is given. The tree is loaded on each call, so an index can mean another
// interface if the tree changes during a walk.
BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                        PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!InterfaceClassGuid) return Fail(ERROR_INVALID_PARAMETER);
    if (!DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    std::lock_guard<std::mutex> guard(set->lock);
    size_t first = 0, last = set->members.size();
    if (DeviceInfoData) {
        size_t index;
        if (!MemberOf(*set, DeviceInfoData, &index)) return FALSE;
        first = index;
        last = index + 1;
    }
    std::vector<DeviceNode> tree;
    if (DWORD rc = LoadDeviceTree(&tree)) return Fail(rc);
    DWORD seen = 0;
    for (size_t m = first; m < last; ++m) {
        // Removed members and those gone from the tree are skipped without using up an index.
        if (set->members[m].removed) continue;
        auto node = std::find_if(tree.begin(), tree.end(), [&](const DeviceNode& n) {
            return EqualIdNoCase(n.instanceId, set->members[m].instanceId);
        });
        if (node == tree.end()) continue;
        for (const auto& entry : node->interfaces) {
            GUID g;
            if (!ParseGuid(entry.classGuid, &g) || !SameGuid(g, *InterfaceClassGuid)) continue;
            // Counts every match and stops at the wanted one. For MemberIndex 1 the first match
            // compares 0 with 1 and is passed over, and the second compares 1 with 1 and is
            // returned.
            if (seen++ != MemberIndex) continue;
            auto known = std::find_if(
                set->interfaces.begin(), set->interfaces.end(), [&](const InterfaceRef& r) {
                    return r.member == m && EqualIdNoCase(r.entry.path, entry.path);
                });
            // An interface already handed out keeps its slot, so repeated walks do not grow the
            // vector and Reserved values given earlier stay valid. The iterator is taken anew
            // after push_back because that may reallocate.
            if (known == set->interfaces.end()) {
                set->interfaces.push_back({m, entry});
                known = set->interfaces.end() - 1;
            }
            DeviceInterfaceData->InterfaceClassGuid = g;
            DeviceInterfaceData->Flags = node->present ? SPINT_ACTIVE : 0;
            DeviceInterfaceData->Reserved =
                static_cast<ULONG_PTR>(known - set->interfaces.begin()) + 1;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
    }
    return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(
    HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
    DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData) {
    return GetInterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,
                              DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData);
}

BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(
    HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
    DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData) {
    return GetInterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,
                              DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData);
}

BOOL WINAPI SetupDiGetDeviceInstanceIdA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        PSTR DeviceInstanceId, DWORD DeviceInstanceIdSize,
                                        PDWORD RequiredSize) {
    return GetInstanceId(DeviceInfoSet, DeviceInfoData, DeviceInstanceId, DeviceInstanceIdSize,
                         RequiredSize);
}

BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize,
                                        PDWORD RequiredSize) {
    return GetInstanceId(DeviceInfoSet, DeviceInfoData, DeviceInstanceId, DeviceInstanceIdSize,
                         RequiredSize);
}

// The member is flagged under the set's lock, and the lock is released before the tree is changed.
// A second removal through the same set stops in MemberOf with ERROR_NO_SUCH_DEVINST.
BOOL WINAPI SetupDiRemoveDevice(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    std::string id;
    {
        std::lock_guard<std::mutex> guard(set->lock);
        size_t index;
        if (!MemberOf(*set, DeviceInfoData, &index)) return FALSE;
        id = set->members[index].instanceId;
        set->members[index].removed = true;
    }
    DWORD rc = RemoveDeviceNode(id);
    // The tree's "not found" is translated to the error that SetupAPI callers expect for a missing
    // device; other errors pass through unchanged.
    if (rc == ERROR_NOT_FOUND) return Fail(ERROR_NO_SUCH_DEVINST);
    if (rc) return Fail(rc);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
