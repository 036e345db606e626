// Fuzz target: a container of Basewerk persistent objects loaded from an untrusted
// archive (a damaged array file, a hostile buffer), then compared with its own deep
// copy.
//
// Besides the sanitizers' findings it checks one promise: a load never makes more
// children than the archive had bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "Container.h"

namespace {

class CItem : public CElement {
public:
    CItem() {
        _SetClassName("Item");
        EnableLocalize();
    }
    void Serialize(CArchive& ar) override {
        CElement::Serialize(ar);
        if (ar.IsStoring())
            CUtility::ArStoreInt(ar, m_nValue);
        else
            m_nValue = CUtility::ArLoadInt(ar);
    }
    int m_nValue = 0;
};

class CItemList : public CContainer {
public:
    CItemList() { _SetClassName("ItemList"); }

protected:
    CCustomObject* CreateCustomObject() override { return new CItem(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CItemList list;
    try {
        list.LoadFromBinary(data, static_cast<UINT>(size));
    } catch (CException* e) {
        e->Delete();
    }
    CHECK(static_cast<size_t>(list.GetCount()) <= size);
    CItemList copy;
    copy.DeepCopy(&list);
    CHECK(copy.IsEqual(&list));
    return 0;
}
