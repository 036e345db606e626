// Module states: a library's own state (AfxGetStaticModuleState) switched to with
// AFX_MANAGE_STATE, extension libraries whose strings and classes join the search,
// each module's class list, and a library's application object in its own state.
#include <afx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Width.h"

#include "machine/DebugSink.h"
#include "plat/StringResources.h"

namespace {

using StaticStateFn = AFX_MODULE_STATE* (*)();
using LoadOwnFn = BOOL (*)(UINT, CString*, HINSTANCE*, HINSTANCE*);
using LoadCallersFn = BOOL (*)(UINT, CString*);

template <class Fn>
Fn Proc(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

enum : UINT { kShared = 7001, kProgramOnly = 7002, kLibraryOnly = 7003, kExtensionOnly = 7004 };

class WIDTH_SUITE(ModuleState) : public testing::Test {
protected:
    void SetUp() override {
        regular_ = LoadLibraryA("fwtest_regular" FWTEST_SUFFIX ".dll");
        ASSERT_NE(regular_, nullptr);
        staticState_ = Proc<StaticStateFn>(regular_, "FwTestStaticState");
        loadOwn_ = Proc<LoadOwnFn>(regular_, "FwTestLoadInOwnState");
        loadCallers_ = Proc<LoadCallersFn>(regular_, "FwTestLoadInCallersState");
        ASSERT_TRUE(staticState_ && loadOwn_ && loadCallers_);
        plat::RegisterStringTable(GetModuleHandle(nullptr),
                                  {{kShared, u"program"}, {kProgramOnly, u"program only"}});
        plat::RegisterStringTable(regular_,
                                  {{kShared, u"library"}, {kLibraryOnly, u"library only"}});
    }
    void TearDown() override {
        if (regular_) FreeLibrary(regular_);
        plat::ResetStringTables();
    }
    // LoadString in the library's own state.
    CString LoadOwn(UINT id) {
        CString text(_T("<none>"));
        HINSTANCE instance = nullptr, resource = nullptr;
        loadOwn_(id, &text, &instance, &resource);
        return text;
    }
    static CString Load(UINT id) {
        CString text(_T("<none>"));
        text.LoadString(id);
        return text;
    }

    HMODULE regular_ = nullptr;
    StaticStateFn staticState_ = nullptr;
    LoadOwnFn loadOwn_ = nullptr;
    LoadCallersFn loadCallers_ = nullptr;
};

}  // namespace

TEST_F(WIDTH_SUITE(ModuleState), EachModuleHasItsOwnStableState) {
    AFX_MODULE_STATE* program = AfxGetStaticModuleState();
    EXPECT_EQ(program, AfxGetAppModuleState());
    EXPECT_EQ(program, AfxGetModuleState());
    EXPECT_FALSE(program->m_bDLL);
    EXPECT_EQ(program->m_hCurrentInstanceHandle, GetModuleHandle(nullptr));

    AFX_MODULE_STATE* library = staticState_();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library, program);
    EXPECT_EQ(library, staticState_());
    EXPECT_EQ(program, AfxGetStaticModuleState());
    EXPECT_TRUE(library->m_bDLL);
    EXPECT_EQ(library->m_hCurrentInstanceHandle, regular_);
}

TEST_F(WIDTH_SUITE(ModuleState), ManagedScopeSwitchesResourcesAndRestores) {
    CString text;
    HINSTANCE instance = nullptr, resource = nullptr;
    ASSERT_TRUE(loadOwn_(kShared, &text, &instance, &resource));
    EXPECT_EQ(text, _T("library"));
    EXPECT_EQ(instance, regular_);
    EXPECT_EQ(resource, regular_);
    // Back in the program's state, with the program's handles and strings.
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandle(nullptr));
    EXPECT_EQ(Load(kShared), _T("program"));
    // Without switching, the library's code sees the caller's state.
    ASSERT_TRUE(loadCallers_(kShared, &text));
    EXPECT_EQ(text, _T("program"));

    // Inside the library's state the program's strings remain reachable after
    // its own; the program does not see the library's.
    EXPECT_EQ(LoadOwn(kLibraryOnly), _T("library only"));
    EXPECT_EQ(LoadOwn(kProgramOnly), _T("program only"));
    EXPECT_EQ(Load(kLibraryOnly), _T("<none>"));
}

TEST_F(WIDTH_SUITE(ModuleState), ScopesNestAndStayOnTheirThread) {
    AFX_MODULE_STATE* library = staticState_();
    {
        AFX_MANAGE_STATE(library);
        EXPECT_EQ(AfxGetModuleState(), library);
        EXPECT_EQ(Load(kShared), _T("library"));
        AFX_MODULE_STATE* seenElsewhere = nullptr;
        std::thread([&] { seenElsewhere = AfxGetModuleState(); }).join();
        EXPECT_EQ(seenElsewhere, AfxGetAppModuleState());
        {
            AFX_MANAGE_STATE(AfxGetAppModuleState());
            EXPECT_EQ(Load(kShared), _T("program"));
        }
        EXPECT_EQ(AfxGetModuleState(), library);
        // A resource handle set in the library's state stays with that state.
        HINSTANCE other = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x6000));
        plat::RegisterStringTable(other, {{kShared, u"other"}});
        AfxSetResourceHandle(other);
        EXPECT_EQ(Load(kShared), _T("other"));
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandle(nullptr));
    EXPECT_EQ(Load(kShared), _T("program"));
    EXPECT_EQ(LoadOwn(kShared), _T("other"));
    AFX_MANAGE_STATE(library);
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), regular_);
}

TEST_F(WIDTH_SUITE(ModuleState), ExtensionLibraryJoinsTheChainUntilUnloaded) {
    EXPECT_EQ(Load(kExtensionOnly), _T("<none>"));
    HMODULE extension = LoadLibraryA("fwtest_extension" FWTEST_SUFFIX ".dll");
    ASSERT_NE(extension, nullptr);
    plat::RegisterStringTable(extension,
                              {{kShared, u"extension"}, {kExtensionOnly, u"extension only"}});

    // Searched after the current resource handle, in the program's state and,
    // through the program's chain, in the library's.
    EXPECT_EQ(Load(kExtensionOnly), _T("extension only"));
    EXPECT_EQ(Load(kShared), _T("program"));
    EXPECT_EQ(LoadOwn(kExtensionOnly), _T("extension only"));
    EXPECT_EQ(LoadOwn(kShared), _T("library"));
    // Explicit module handles bypass the chain.
    CString text;
    EXPECT_FALSE(text.LoadString(GetModuleHandle(nullptr), kExtensionOnly));

    ASSERT_TRUE(FreeLibrary(extension));
    EXPECT_EQ(Load(kExtensionOnly), _T("<none>"));
}

TEST_F(WIDTH_SUITE(ModuleState), ExtensionLibrariesAttachToTheCurrentState) {
    AFX_EXTENSION_MODULE module;
    HMODULE fake = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x7000));
    ASSERT_TRUE(AfxInitExtensionModule(module, fake));
    EXPECT_TRUE(module.bInitialized);
    EXPECT_EQ(module.hModule, fake);
    EXPECT_EQ(module.hResource, fake);
    plat::RegisterStringTable(fake, {{kExtensionOnly, u"attached"}});

    AFX_MODULE_STATE* library = staticState_();
    {
        AFX_MANAGE_STATE(library);
        new CDynLinkLibrary(module);
        EXPECT_EQ(library->m_pFirstDLL->m_hResource, fake);
        EXPECT_EQ(Load(kExtensionOnly), _T("attached"));
    }
    // Attached to the library's state only.
    EXPECT_EQ(Load(kExtensionOnly), _T("<none>"));
    EXPECT_EQ(LoadOwn(kExtensionOnly), _T("attached"));

    AfxTermExtensionModule(module);
    EXPECT_FALSE(module.bInitialized);
    EXPECT_EQ(library->m_pFirstDLL, nullptr);
    EXPECT_EQ(LoadOwn(kExtensionOnly), _T("<none>"));
}

// A class of the program itself.
class CProgramRecord : public CObject {
    DECLARE_DYNAMIC(CProgramRecord)
};
IMPLEMENT_DYNAMIC(CProgramRecord, CObject)

namespace {

using Names = std::vector<std::string>;

// The two searches of a class look-up by name in one module state, each under
// the class-list lock: the state's own classes, then those of its extension
// libraries, in chain order.
Names OwnClasses(AFX_MODULE_STATE* state) {
    Names names;
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CRuntimeClass* c = state->m_classList; c; c = c->m_pNextClass)
        names.push_back(c->m_lpszClassName);
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    return names;
}

Names ExtensionClasses(AFX_MODULE_STATE* state) {
    Names names;
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CDynLinkLibrary* lib = state->m_pFirstDLL; lib; lib = lib->m_pNextDLL)
        for (CRuntimeClass* c = lib->m_classList.GetHead(); c; c = c->m_pNextClass)
            names.push_back(c->m_lpszClassName);
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    return names;
}

bool Has(const Names& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The library with an application object of its own, loaded by name.
class WIDTH_SUITE(LibraryApp) : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("fwtest_app" FWTEST_SUFFIX ".dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    template <class Result>
    Result Call(const char* name) {
        auto fn = Proc<Result (*)()>(module_, name);
        EXPECT_NE(fn, nullptr) << name;
        return fn ? fn() : Result();
    }

    HMODULE module_ = nullptr;
};

}  // namespace

TEST_F(WIDTH_SUITE(LibraryApp), EachStateListsItsOwnModulesClasses) {
    Names program = OwnClasses(AfxGetAppModuleState());
    EXPECT_TRUE(Has(program, "CProgramRecord"));
    EXPECT_FALSE(Has(program, "CLibraryRecord"));
    EXPECT_FALSE(Has(program, "CObject")) << "the framework's own classes are its own";
    AFX_MODULE_STATE* library = Call<AFX_MODULE_STATE*>("FwAppOwnState");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(OwnClasses(library), Names{"CLibraryRecord"});
    EXPECT_TRUE(ExtensionClasses(library).empty());
    // The list also reads as a list of its own.
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    EXPECT_FALSE(library->m_classList.IsEmpty());
    EXPECT_EQ(library->m_classList.GetHead()->m_pNextClass, nullptr);
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
}

TEST_F(WIDTH_SUITE(LibraryApp), ExtensionLibraryClassesFollowTheChain) {
    AFX_MODULE_STATE* program = AfxGetAppModuleState();
    EXPECT_FALSE(Has(ExtensionClasses(program), "CExtensionRecord"));
    HMODULE extension = LoadLibraryA("fwtest_extension" FWTEST_SUFFIX ".dll");
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(ExtensionClasses(program), Names{"CExtensionRecord"});
    EXPECT_FALSE(Has(OwnClasses(program), "CExtensionRecord"));
    // Attached to the program's state only.
    EXPECT_TRUE(ExtensionClasses(Call<AFX_MODULE_STATE*>("FwAppOwnState")).empty());
    ASSERT_TRUE(FreeLibrary(extension));
    EXPECT_TRUE(ExtensionClasses(program).empty());
}

TEST_F(WIDTH_SUITE(LibraryApp), ApplicationStartsInItsLibrarysStateAndEndsWithIt) {
    CWinApp* app = Call<CWinApp*>("FwAppObject");
    AFX_MODULE_STATE* library = Call<AFX_MODULE_STATE*>("FwAppOwnState");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Call<int>("FwAppStarts"), 1);
    EXPECT_EQ(Call<AFX_MODULE_STATE*>("FwAppStateAtStart"), library);
    EXPECT_EQ(Call<CWinApp*>("FwAppAtStart"), app);
    EXPECT_EQ(library->m_pCurrentWinApp, app);
    EXPECT_EQ(app->m_hInstance, module_);
    EXPECT_EQ(CString(app->m_pszExeName), _T("fwtest_app") _T(FWTEST_SUFFIX));
    EXPECT_EQ(CString(app->m_pszAppName), _T("Library Application"));
    EXPECT_EQ(app->m_nCmdShow, 0);

    // Never the program's: the program here has no application object at all.
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(Call<CWinApp*>("FwAppSeenInCallersState"), nullptr);
    EXPECT_EQ(Call<CWinApp*>("FwAppSeenInOwnState"), app);

    // It ends when the library detaches, still in its own state.
    plat::DebugCapture capture;
    ASSERT_TRUE(FreeLibrary(module_));
    module_ = nullptr;
    EXPECT_EQ(capture.Text(), "library application ends in its own state\n");
}
