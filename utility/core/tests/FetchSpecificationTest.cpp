// Search specifications: the wildcard comparison and terms against dictionaries.
#include <gtest/gtest.h>

#include <string>

#include "Dictionary.h"
#include "FetchSpecification.h"

namespace {

// Checks the wildcard comparison on its own, then how terms are searched, replaced, copied and
// stored. Table rows pair inputs with the expected result, and a failed row prints both texts
// through Show, which turns a null pointer into the word null so that it can be streamed. Searches
// run a specification made of key=pattern terms against a dictionary built in the test. The last
// test stores a specification in a memory file and reads the same bytes back as a dictionary.
std::string Show(LPCTSTR text) { return text ? std::string(CStringA(text).GetString()) : "null"; }

// Opens the comparison up to the test.
class CComparingSpecification : public CFetchSpecification {
public:
    CComparingSpecification() : CFetchSpecification(_T("k=v")) {}
    using CFetchSpecification::CompareStringW;
};

}  // namespace

TEST(FetchSpecification, WildcardComparison) {
    struct Row {
        LPCTSTR pattern;
        LPCTSTR value;
        bool result;
    };
    // A star inside a pattern is no gap: a*f fails on abcdef, which starts with a and ends in f,
    // but accepts afxyz. A null on either side fails, while two empty texts match.
    const Row rows[] = {
        {_T("ab*"), _T("abcdef"), true},  {_T("*ef"), _T("abcdef"), true},
        {_T("a*f"), _T("abcdef"), false},  // the prefix "af"
        {_T("a*f"), _T("afxyz"), true},   {_T("a?c"), _T("abc"), true},
        {_T("A?C"), _T("abc"), false},  // case counts
        {_T("*"), _T(""), true},          {_T("*"), _T("anything"), true},
        {_T("ab*"), _T("a"), false},  // shorter values stay whole
        {_T("abc"), _T("abc"), true},     {_T("abc"), _T("abd"), false},
        {_T("?"), _T(""), false},         {_T("??"), _T("xy"), true},
        {_T("*?f"), _T("abcdef"), true},  {_T(""), _T(""), true},
        {nullptr, _T("abc"), false},      {_T("abc"), nullptr, false},
    };
    CComparingSpecification spec;
    for (const Row& row : rows)
        EXPECT_EQ(spec.CompareStringW(row.pattern, row.value), row.result)
            << Show(row.pattern) << " against " << Show(row.value);
}

// One matching term is enough, even when the terms were joined by And: red fits re?, so it does
// not matter that B5 fails A*.
TEST(FetchSpecification, AnyMatchingTermFindsWhateverItsOperator) {
    CDictionary redB5;
    redB5.Add(_T("Colour"), _T("red"));
    redB5.Add(_T("Size"), _T("B5"));
    // Without a Colour key, the Colour term is compared with the text -1: re? fails on it, while
    // -? matches because the question mark takes the 1.
    CDictionary onlyB5;
    onlyB5.Add(_T("Size"), _T("B5"));
    CDictionary answersMinusOne;
    answersMinusOne.Add(_T("Size"), _T("-1"));

    using Join = void (CFetchSpecification::*)(LPCTSTR);
    struct Row {
        LPCTSTR first;
        LPCTSTR second;
        CDictionary* source;
        bool result;
    };
    const Row rows[] = {
        {_T("Colour=re?"), _T("Size=A*"), &redB5, true},
        {_T("Colour=re?"), _T("Size=A*"), &onlyB5, false},  // re? against "-1"
        {_T("Colour=re?"), _T("Size=B*"), &onlyB5, true},
        {_T("Colour=-?"), _T("Size=A*"), &onlyB5, true},  // a missing key reads "-1"
        {_T("Colour=blue"), _T("Size=A5"), &redB5, false},
        {_T("Colour=blue"), _T("Size=*5"), &redB5, true},  // the last term alone
    };
    // And, Or and Xor give the same search.
    for (Join join :
         {&CFetchSpecification::And, &CFetchSpecification::Or, &CFetchSpecification::Xor}) {
        for (const Row& row : rows) {
            // Joined terms stay in a specification, so each combination of row and operator needs
            // a new one.
            CFetchSpecification spec(row.first);
            (spec.*join)(row.second);
            EXPECT_EQ(spec.Search(row.source), row.result)
                << Show(row.first) << " then " << Show(row.second);
        }
    }
}

// A copy that shared its terms with the source would lose red as soon as the source is restarted.
TEST(FetchSpecification, StartForgetsCopiesStandAlone) {
    CDictionary source;
    source.Add(_T("Colour"), _T("red"));
    CFetchSpecification spec(_T("Colour=red"));
    CFetchSpecification copy(spec);
    spec.Start(_T("Colour=blue"));
    EXPECT_FALSE(spec.Search(&source));  // the red term is gone
    EXPECT_TRUE(copy.Search(&source));

    CFetchSpecification assigned(_T("Colour=green"));
    assigned = copy;
    copy.Start(_T("Colour=green"));
    EXPECT_TRUE(assigned.Search(&source));
    EXPECT_FALSE(copy.Search(&source));
    const CFetchSpecification& self = assigned;
    // An assignment that cleared its own terms before reading the source would leave nothing to
    // find here.
    assigned = self;  // self-assignment
    EXPECT_TRUE(assigned.Search(&source));
}

// A dictionary can read what a specification stores: the operator becomes the key and the whole
// term the value, in the order of joining.
TEST(FetchSpecification, StoredTermsKeepTheirOperators) {
    CFetchSpecification spec(_T("a=1"));
    spec.And(_T("b=2"));
    spec.Or(_T("c=3"));
    spec.Xor(_T("d=4"));
    CMemFile file;
    {
        // The inner scope matters: the archive's destructor flushes its buffer into the memory
        // file before that is read.
        CArchive out(&file, CArchive::store);
        spec.Serialize(out);
    }
    file.SeekToBegin();
    CDictionary read;
    {
        CArchive in(&file, CArchive::load);
        read.Serialize(in);
    }
    ASSERT_EQ(read.GetCount(), 4);
    const LPCTSTR keys[] = {_T("START"), _T("AND"), _T("OR"), _T("XOR")};
    const LPCTSTR values[] = {_T("a=1"), _T("b=2"), _T("c=3"), _T("d=4")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read.GetItem(i)->GetKey(), keys[i]);
        EXPECT_EQ(read.GetItem(i)->GetValue(), values[i]);
    }
}
