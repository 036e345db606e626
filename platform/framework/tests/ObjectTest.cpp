// Run-time class information, dynamic creation, and classes found by name across
// the modules of the process.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <memory>
#include <string>

namespace {

// Builds a small class tree with different run-time class macros and checks the CRuntimeClass
// records that they produce: name, size, schema, base and factory. The tests start from the
// records themselves, then walk the base chain, then create objects by record and by name. The
// last test loads two libraries and shows that their classes join the lookup by name while loaded
// and drop out of it afterwards.
class CAnimal : public CObject {
    DECLARE_DYNAMIC(CAnimal)
};
IMPLEMENT_DYNAMIC(CAnimal, CObject)

class CDog : public CAnimal {
    DECLARE_DYNCREATE(CDog)
public:
    int m_nLegs = 4;
};
IMPLEMENT_DYNCREATE(CDog, CAnimal)

class CBone : public CObject {
    DECLARE_SERIAL(CBone)
};
IMPLEMENT_SERIAL(CBone, CObject, 3)

// A CObject without run-time class macros answers with CObject's class.
class CPlain : public CObject {};

}  // namespace

TEST(WIDTH_SUITE(RuntimeClass), DescribesEachClass) {
    // A schema of 0xFFFF stands for a class that cannot be serialized, so CBone shows its 3 from
    // IMPLEMENT_SERIAL. CAnimal has no factory because DECLARE_DYNAMIC gives none, while the
    // DYNCREATE and SERIAL macros do.
    struct Case {
        CRuntimeClass* cls;
        const char* name;
        int size;
        UINT schema;
        CRuntimeClass* base;
        bool creatable;
    } cases[] = {
        {RUNTIME_CLASS(CObject), "CObject", int(sizeof(CObject)), 0xFFFF, nullptr, false},
        {RUNTIME_CLASS(CAnimal), "CAnimal", int(sizeof(CAnimal)), 0xFFFF, RUNTIME_CLASS(CObject),
         false},
        {RUNTIME_CLASS(CDog), "CDog", int(sizeof(CDog)), 0xFFFF, RUNTIME_CLASS(CAnimal), true},
        {RUNTIME_CLASS(CBone), "CBone", int(sizeof(CBone)), 3, RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CFileException), "CFileException", int(sizeof(CFileException)), 0xFFFF,
         RUNTIME_CLASS(CException), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.cls->m_lpszClassName, c.name);
        EXPECT_EQ(c.cls->m_nObjectSize, c.size);
        EXPECT_EQ(c.cls->m_wSchema, c.schema);
        EXPECT_EQ(c.cls->m_pBaseClass, c.base);
        EXPECT_EQ(c.cls->m_pfnCreateObject != nullptr, c.creatable);
        // The comparison is of addresses, so the lookup must return the very record that
        // RUNTIME_CLASS names, not an equal copy.
        EXPECT_EQ(CRuntimeClass::FromName(c.name), c.cls);
    }
}

TEST(WIDTH_SUITE(RuntimeClass), KindOfFollowsTheBaseChain) {
    CDog dog;
    CPlain plain;
    EXPECT_EQ(dog.GetRuntimeClass(), RUNTIME_CLASS(CDog));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(dog.IsKindOf(RUNTIME_CLASS(CBone)));
    EXPECT_FALSE(dog.IsKindOf(nullptr));
    // Derivation is followed towards the base and not back: a CDog is a CAnimal, but CAnimal does
    // not derive from CDog.
    EXPECT_FALSE(RUNTIME_CLASS(CAnimal)->IsDerivedFrom(RUNTIME_CLASS(CDog)));
    EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(CObject));
    EXPECT_FALSE(dog.IsSerializable());
    CBone bone;
    EXPECT_TRUE(bone.IsSerializable());
}

TEST(WIDTH_SUITE(RuntimeClass), CreatesObjectsByClassAndByName) {
    std::unique_ptr<CObject> dog(RUNTIME_CLASS(CDog)->CreateObject());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->GetRuntimeClass(), RUNTIME_CLASS(CDog));
    // The 4 comes from the member's initializer, which shows that the factory ran CDog's
    // constructor.
    EXPECT_EQ(static_cast<CDog*>(dog.get())->m_nLegs, 4);

    // The u prefix picks the UTF-16 overload in both builds, while the plain literals below pick
    // the narrow one.
    std::unique_ptr<CObject> bone(CRuntimeClass::CreateObject(u"CBone"));
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->IsKindOf(RUNTIME_CLASS(CBone)));

    EXPECT_EQ(RUNTIME_CLASS(CAnimal)->CreateObject(), nullptr);  // not DYNCREATE
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("cdog"), nullptr);  // names match exactly
    // The cast chooses the narrow overload, since a bare nullptr would fit both string types.
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(u"CDog"), RUNTIME_CLASS(CDog));
}

TEST(WIDTH_SUITE(RuntimeClass), FindsClassesOfLoadedLibrariesByName) {
    // Neither library is linked to the test: they register their classes when
    // loaded, fwtest_shapes as a dependency of fwtest_solids.
    HMODULE solids = LoadLibraryA("fwtest_solids" FWTEST_SUFFIX ".dll");
    ASSERT_NE(solids, nullptr);
    HMODULE shapes = LoadLibraryA("fwtest_shapes" FWTEST_SUFFIX ".dll");
    ASSERT_NE(shapes, nullptr);
    // The exported function lies in the library's code, so this pointer may be called only while
    // that library is loaded.
    auto liveShapes = reinterpret_cast<int (*)()>(GetProcAddress(shapes, "FwTestLiveShapes"));
    ASSERT_NE(liveShapes, nullptr);

    CRuntimeClass* shape = CRuntimeClass::FromName("CShape");
    CRuntimeClass* cube = CRuntimeClass::FromName(TEXT("CCube"));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(shape->m_wSchema, 1u);
    // The serial number 2 is stored together with the VERSIONABLE_SCHEMA flag, so a comparison
    // with 2 alone would fail.
    EXPECT_EQ(cube->m_wSchema, VERSIONABLE_SCHEMA | 2u);
    EXPECT_EQ(cube->m_pBaseClass, shape);
    EXPECT_EQ(shape->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_TRUE(cube->IsDerivedFrom(shape));

    {
        // The inner block destroys both objects before the libraries are freed, because their
        // destructors are code in those libraries. The live count goes from 2 to 0 with them.
        std::unique_ptr<CObject> a(CRuntimeClass::CreateObject("CCube"));
        std::unique_ptr<CObject> b(shape->CreateObject());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->GetRuntimeClass(), cube);
        EXPECT_TRUE(a->IsKindOf(shape));
        EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(CObject)));
        EXPECT_FALSE(b->IsKindOf(cube));
        EXPECT_TRUE(a->IsSerializable());
        EXPECT_EQ(liveShapes(), 2);
    }
    EXPECT_EQ(liveShapes(), 0);

    // Both handles have to go before the lookups, since fwtest_solids still depends on
    // fwtest_shapes. From here on shape and cube must not be dereferenced.
    EXPECT_TRUE(FreeLibrary(shapes));
    EXPECT_TRUE(FreeLibrary(solids));
    // Unloaded with their module, the classes are no longer found.
    EXPECT_EQ(CRuntimeClass::FromName("CCube"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), nullptr);
    // CDog is registered by the test program itself, so unloading the libraries leaves it in
    // place.
    EXPECT_NE(CRuntimeClass::FromName("CDog"), nullptr);
}
