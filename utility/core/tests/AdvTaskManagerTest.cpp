// The persistent list of program names with their time-outs.
#include <gtest/gtest.h>

#include "AdvTaskManager.h"

namespace {

// 2500 differs from the default of 1000, so a time-out lost on the way through the XML would show.
TEST(AdvTaskInfo, KeepsNameAndTimeoutThroughItsXMLForm) {
    CAdvTaskInfo info;
    EXPECT_EQ(info.GetProcessName(), CString());
    EXPECT_EQ(info.GetTimeout(), 1000);
    info.SetProcessName(_T("printer.exe"));
    info.SetTimeout(2500);
    const CString text = info.ToXMLString();
    EXPECT_NE(text.Find(_T("AdvTaskManager.AdvTaskInfo")), -1);

    CAdvTaskInfo loaded;
    // Neither the default nor the stored value: reading 2500 afterwards proves that loading
    // overwrote it.
    loaded.SetTimeout(7);
    loaded.LoadFromXMLString(text);
    EXPECT_EQ(loaded.GetProcessName(), CString(_T("printer.exe")));
    EXPECT_EQ(loaded.GetTimeout(), 2500);

    // Without the children: an empty name and the default time-out.
    CAdvTaskInfo bare;
    // A name set beforehand shows that loading clears what the XML leaves out instead of keeping
    // it.
    bare.SetProcessName(_T("old.exe"));
    bare.LoadFromXMLString(
        _T("<AdvTaskManager.AdvTaskInfo Class='AdvTaskManager.AdvTaskInfo'>")
        _T("</AdvTaskManager.AdvTaskInfo>"));
    EXPECT_EQ(bare.GetProcessName(), CString());
    EXPECT_EQ(bare.GetTimeout(), 1000);
}

// The container creates its own items: Add returns the new item's index, and the cast checks that
// the item has the expected class.
TEST(AdvTaskInfoContainer, MakesItsItemsAndKeepsThemThroughItsXMLForm) {
    CAdvTaskInfoContainer list;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(list.Add(), i);
        auto* item = dynamic_cast<CAdvTaskInfo*>(list.GetCustomObject(i));
        ASSERT_NE(item, nullptr);
        item->SetProcessName(i == 0 ? _T("a.exe") : _T("b.exe"));
        // Gives time-outs of 100 and 200, so the two items can be told apart after loading.
        item->SetTimeout(100 * (i + 1));
    }
    CAdvTaskInfoContainer loaded;
    loaded.LoadFromXMLString(list.ToXMLString());
    ASSERT_EQ(loaded.GetCount(), 2);
    // Checking the item at index 1 shows that order is kept as well as content.
    auto* second = dynamic_cast<CAdvTaskInfo*>(loaded.GetCustomObject(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetProcessName(), CString(_T("b.exe")));
    EXPECT_EQ(second->GetTimeout(), 200);

    // Made and destroyed: the leak check of the sanitized run sees its list freed.
    CAdvTaskManager manager;
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

}  // namespace
