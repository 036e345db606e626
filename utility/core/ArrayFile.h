// Array files: several files packed into one, a directory of members followed by
// the members' bytes. Opened on an array file, CArrayFile is a framework file
// whose content is the selected member.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"
#include "CallBackEx.h"
#include "Container.h"
#include "Element.h"

// What a member is for.
// Of a fixed width: values read from files or passed by callers beyond the listed
// ones stay values of the type, handled as unknown.
enum TFileRecordTarget : int {
    FRT_NONE = 0,
    FRT_RESOURCES = 1,
    FRT_SOUNDS = 2,
    FRT_DATA = 3,
    FRT_TEXTURES = 4,
    FRT_BITMAPS = 5,
    FRT_PACKAGES = 6,
    FRT_COLORS = 7,
    FRT_PALETTES = 8,
    FRT_ANIMS = 9,
    FRT_TEMPLATES = 10,
};

// One member's directory record.
class BASEWERK_API CArrayFileItem : public CElement {
    DECLARE_DYNCREATE(CArrayFileItem)

public:
    CArrayFileItem();
    CArrayFileItem(const CArrayFileItem& source);
    CArrayFileItem& operator=(const CArrayFileItem&) = delete;
    ~CArrayFileItem() override;

    // The member record: file name, size, offset, version, reserved, target and
    // the encrypted and packed flags (the base part is not stored).
    void Serialize(CArchive& ar) override;
    // The template form: the element with "Class" and the children "FileName",
    // "Path", "Target", "Crypted", "Packed" and "Version"; an element of another
    // class is refused.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetFileName() const { return m_FileName; }
    void SetFileName(LPCTSTR name) { m_FileName = name != nullptr ? name : _T(""); }
    CString GetPath() const { return m_Path; }
    void SetPath(LPCTSTR path) { m_Path = path != nullptr ? path : _T(""); }
    int GetOffset() const { return m_Offset; }
    void SetOffset(int offset) { m_Offset = offset; }
    int GetSize() const { return m_Size; }
    void SetSize(int size) { m_Size = size; }
    int GetVersion() const { return m_Version; }
    void SetVersion(int version) { m_Version = version; }
    TFileRecordTarget GetTarget() const { return m_Target; }
    void SetTarget(TFileRecordTarget target) { m_Target = target; }
    bool GetCrypted() const { return m_bCrypted; }
    void SetCrypted(bool crypted) { m_bCrypted = crypted; }
    bool GetPacked() const { return m_bPacked; }
    void SetPacked(bool packed) { m_bPacked = packed; }

    // "Resources", "Sounds", ...; empty for 0 and unknown values.
    static CString GetTargetStr(TFileRecordTarget target);

private:
    CString m_FileName;
    CString m_Path;
    int m_Offset;
    int m_Size;
    int m_Version;
    int m_Reserved;
    TFileRecordTarget m_Target;
    bool m_bCrypted;
    bool m_bPacked;
};

// The directory: one CArrayFileItem per member, in member order.
class BASEWERK_API CArrayFileContainer : public CContainer {
    DECLARE_DYNCREATE(CArrayFileContainer)

public:
    CArrayFileContainer();
    ~CArrayFileContainer() override;

    // The index of the first member of that file name, ignoring case; -1 when
    // none or for null.
    int _FileExists(LPCTSTR name);
    bool FileExists(LPCTSTR name);
    // Adds (file name, size) of each member matching "*.ext", "name.*" or
    // "*name.ext*"; true when the dictionary holds anything afterwards.
    bool FileSearch(LPCTSTR pattern, CDictionary* found);

    CArrayFileItem* GetItem(int index) const;

protected:
    CCustomObject* CreateCustomObject() override;
};

class BASEWERK_API CArrayFile : public CFile {
public:
    // An empty directory, on no file or on an open handle.
    CArrayFile();
    explicit CArrayFile(HANDLE hFile);
    // Opens the array file and reads its directory: the framework's file
    // exception when it cannot be opened, its archive exception when it is not an
    // array file or its directory places a member outside the file. The first
    // member is selected.
    CArrayFile(LPCTSTR path, UINT openFlags);
    CArrayFile(const CArrayFile&) = delete;
    CArrayFile& operator=(const CArrayFile&) = delete;
    ~CArrayFile() override;

    // Opens the array file and reads its directory; FALSE (the file closed) when
    // it cannot be opened or holds no directory. The first member is selected.
    BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr) override;

    // Appends a member for an existing file: its name, its folder and its length.
    void Add(LPCTSTR path);
    // The directory as XML, the template of an array file.
    bool LoadTemplate(LPCTSTR path);
    void SaveTemplate(LPCTSTR path);
    // Builds the array file from the directory's sources (each member's path and
    // file name): the directory, then the members' bytes. A missing source becomes
    // an empty member. The log (none for a null path; written while the trace
    // switch file exists) names each source added or missing and ends with the
    // error count. Nothing is built from an empty directory.
    void Compile(LPCTSTR arrayFile, LPCTSTR logPath);
    // Called after each member Compile writes with (member index + 1, number of
    // members); replaces the one set before.
    void SetCallBack(CObject* target, TCallBackFunction function);

    // Selects a member and seeks to its first byte; false for -1, an index past
    // the last, an empty directory or a member without a place (not compiled).
    bool Select(int index);
    // The first member of that file name, ignoring case.
    bool Select(LPCTSTR name);

    CArrayFileContainer& GetDirectory() { return m_Directory; }

    // The selected member's size: the length every user of the file sees.
    ULONGLONG GetLength() const override;
    // Positions within the selected member.
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    // Within the selected member: a read stops at its end; a write puts what fits
    // before the end and raises the framework's file exception (endOfFile) for
    // the rest. Nothing is read or written at a position outside the member.
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void SetLength(ULONGLONG length) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;

protected:
    CArrayFileItem* GetCurrent() const;
    // The selected member's size, never more than the bytes the file holds from
    // the member's first byte on; 0 without a member.
    ULONGLONG GetSize() const;

private:
    void ReadDirectory();
    // Every record within the file's bytes; the archive exception otherwise.
    void CheckDirectory(ULONGLONG fileLength) const;
    LONGLONG CurrentOffset() const;
    // What may still be read or written from the file's position before the
    // selected member ends.
    ULONGLONG LeftInMember() const;

    int m_Index = 0;
    CArrayFileContainer m_Directory;
    std::unique_ptr<CCallBackEx> m_CallBack;
};

// The same class under a second name.
class BASEWERK_API CDatFile : public CArrayFile {
public:
    using CArrayFile::CArrayFile;
};
