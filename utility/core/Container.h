// An ordered list of owned persistent objects of one kind. Each derived container
// makes its children through CreateCustomObject: neither the archive form nor the
// XML loader carries a per-child type.
//
// Archive form: the base part, the child count (4 bytes), then each child's own
// form in list order.
#pragma once

#include <memory>

#include "CustomObject.h"
#include "Element.h"

class BASEWERK_API CContainer : public CCustomObject {
    DECLARE_DYNCREATE(CContainer)

public:
    // p(a, b) > 0 puts a before b.
    typedef int (*TSortProc)(CCustomObject* a, CCustomObject* b);

    CContainer();
    // A member-wise copy would leave two containers owning one list.
    CContainer(const CContainer&) = delete;
    CContainer& operator=(const CContainer&) = delete;
    ~CContainer() override;

    void Serialize(CArchive& ar) override;
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // Appends and takes ownership; the new index.
    virtual int Add(CCustomObject* child);
    int Add(CElement* child) { return Add(static_cast<CCustomObject*>(child)); }
    int Add(CContainer* child) { return Add(static_cast<CCustomObject*>(child)); }
    int Add() { return Add(CreateCustomObject()); }
    virtual void InsertAt(int index, CCustomObject* child, int count = 1);
    void InsertAt(int index, CElement* child, int count = 1) {
        InsertAt(index, static_cast<CCustomObject*>(child), count);
    }
    void InsertAt(int index, CContainer* child, int count = 1) {
        InsertAt(index, static_cast<CCustomObject*>(child), count);
    }
    virtual void DeleteAt(int index, int count = 1);
    void DeleteAll();
    // These four never delete a child: the caller owns what it took out.
    void RemoveAt(int index, int count = 1);
    void RemoveAll();
    void SetAt(int index, CElement* child);
    void SetSize(int newSize, int growBy = -1);

    int GetCount() const;
    CCustomObject* GetCustomObject(int index) const;
    // Case-sensitive; null when no child has the name.
    CCustomObject* GetCustomObject(LPCTSTR name) const;
    CElement* GetElement(int index) const;
    CElement* GetElement(LPCTSTR name) const;
    CContainer* GetContainer(int index) const;
    CContainer* GetContainer(LPCTSTR name) const;
    // Ignoring case.
    bool _ObjectExists(LPCTSTR name) const;

    bool GetLoadAdding() const { return m_bLoadAdding; }
    void SetLoadAdding(bool loadAdding) { m_bLoadAdding = loadAdding; }
    bool GetDeleteAll() const { return m_bDeleteAll; }
    void SetDeleteAll(bool deleteAll) { m_bDeleteAll = deleteAll; }

    // False when empty; null sorts with the container's procedure.
    bool Sort(TSortProc proc = nullptr);

protected:
    // A new, empty child of the container's item class; the base has none.
    virtual CCustomObject* CreateCustomObject();
    CPtrArray* GetData() const { return m_pData.get(); }
    static void QuickSort(CContainer* container, int lo, int hi, TSortProc proc);
    bool Permute(int a, int b);

private:
    static int DefaultSortProc(CCustomObject* a, CCustomObject* b);
    int SortItems(TSortProc proc, CCustomObject* candidate);

    bool m_bLoadAdding = false;
    bool m_bDeleteAll = true;
    std::unique_ptr<CPtrArray> m_pData;
    TSortProc m_pSortProc;
};
