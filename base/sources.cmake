# Ardavel's sources, listed once for the library and for the fuzz targets, which
# compile them with the fuzzer's instrumentation (fuzz/CMakeLists.txt).
set(ARDAVEL_SOURCES
  src/Object.cpp
  src/Memory.cpp
  src/Library.cpp
  src/Array.cpp
  src/Stack.cpp
  src/WideString.cpp
  src/DataString.cpp
  src/WideStringArray.cpp
  src/Stream.cpp
  src/FileUtility.cpp
  src/Reader.cpp
  src/Persistant.cpp
  src/SystemUtility.cpp
  src/Color.cpp
  src/Image.cpp
  src/Com.cpp
  src/Shells.cpp
  src/DictionaryItem.cpp
  src/Dictionary.cpp
  src/String.cpp
  src/Exception.cpp
  # Text codecs and file loaders (_StringUtility)
  src/StringUtility.cpp
  src/StringUtilityFiles.cpp
  src/Iso8859Tables.cpp
  # The tag tokenizer: the cursor over a text, its tokens and their owning list
  src/WideTag.cpp
  src/WideTagArray.cpp
  src/WideStringParser.cpp
  # The XML object model: the node kinds, the attribute lists and the document
  src/DOM.cpp
  src/NodeArena.cpp
  src/XMLNode.cpp
  src/XMLDocument.cpp
  # The document's charsets, file loads and saves, and its parser
  src/XMLDocumentFiles.cpp
  src/XMLDocumentParse.cpp
  src/XMLTextOut.cpp
)
