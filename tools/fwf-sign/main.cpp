// fwf-sign: key pairs and signed firmware files for the updater's tests, demo and
// build. Not shipped with the product.
//
//   fwf-sign keys <algorithm 1-6> <private-key-file> <public-key-file>
//   fwf-sign sign --algorithm <n> --key <private-key-file> --image <file> --out <file>
//                 [--image-type <n>] [--image-version <n>] [--device <n>]...
//                 [--name <text>]... [--version-text <text>] [--cryp]
//   fwf-sign damage <file> <offset>
//   fwf-sign built-in <key-folder> <source-file>
//
// Numbers take C notation (0x... for hexadecimal). "built-in" makes a key pair per
// algorithm in the folder where none is there yet, and writes the source of the
// program's trusted-key set from their public halves.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FwfSigning.h"

namespace {

// Binary mode here and in WriteFile keeps the bytes of keys and images unchanged.
fwf::Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return fwf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const fwf::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since writing to a stream that is not open fails as well.
    if (!out) throw std::runtime_error("cannot write " + path);
}

unsigned long Number(const std::string& text, unsigned long max) {
    std::size_t used = 0;
    // Base 0 accepts C notation: "0x10" is 16 and "010" is 8. Comparing used with the length
    // refuses trailing text such as "12x". Text that does not start with a number makes stoul
    // throw, which main reports like the other errors.
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size() || value > max) throw std::invalid_argument("bad number " + text);
    return value;
}

// Checks the 16-bit range only; whether the number names a scheme is decided when a key is made or
// loaded.
std::uint16_t Algorithm(const std::string& text) {
    return static_cast<std::uint16_t>(Number(text, 0xFFFF));
}

int Keys(int argc, char** argv) {
    // argc counts the program and the command too, so 5 means three arguments.
    if (argc != 5) throw std::invalid_argument("keys <algorithm> <private> <public>");
    const fwf::KeyPair pair = fwf::MakeKeyPair(Algorithm(argv[2]));
    WriteFile(argv[3], pair.privateKey);
    WriteFile(argv[4], pair.publicKey);
    return 0;
}

// Options may come in any order. Repeated --device and --name options are collected in the order
// given, and that is their order in the signed part.
int SignCommand(int argc, char** argv) {
    fwf::CompatibilityFields fields;
    fwf::KeyPair keys;
    std::string keyFile, imageFile, outFile;
    bool prefix = false;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // This option takes no value, so it is handled before the check that one follows.
        if (option == "--cryp") {
            prefix = true;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--algorithm")
            keys.algorithm = Algorithm(value);
        else if (option == "--key")
            keyFile = value;
        else if (option == "--image")
            imageFile = value;
        else if (option == "--out")
            outFile = value;
        else if (option == "--image-type")
            fields.imageType = static_cast<std::uint8_t>(Number(value, 0xFF));
        else if (option == "--image-version")
            fields.imageVersion = static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF));
        else if (option == "--device")
            fields.deviceTypes.push_back(static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF)));
        else if (option == "--name")
            fields.names.push_back(value);
        else if (option == "--version-text")
            fields.versionText = value;
        else
            throw std::invalid_argument("unknown option " + option);
    }
    // A missing --algorithm is not noticed here: the number stays 0, and PublicKeyOf then refuses
    // it.
    if (keyFile.empty() || imageFile.empty() || outFile.empty()) {
        throw std::invalid_argument("sign needs --algorithm, --key, --image and --out");
    }
    keys.privateKey = ReadFile(keyFile);
    // The public half is computed from the private one, so the command needs a single key file and
    // the two cannot mismatch.
    keys.publicKey = fwf::PublicKeyOf(keys.algorithm, keys.privateKey);
    fields.image = ReadFile(imageFile);
    WriteFile(outFile, fwf::SignedFile(fields, keys, prefix));
    return 0;
}

int Damage(int argc, char** argv) {
    if (argc != 4) throw std::invalid_argument("damage <file> <offset>");
    fwf::Bytes file = ReadFile(argv[2]);
    // An offset past the end throws before anything is written, so the file on disk stays as it
    // was.
    fwf::DamageByte(file, Number(argv[3], 0xFFFFFFFF));
    WriteFile(argv[2], file);
    return 0;
}

int BuiltIn(int argc, char** argv) {
    if (argc != 4) throw std::invalid_argument("built-in <key-folder> <source-file>");
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    // The source is gathered in memory and written at the very end, so a failure with one of the
    // keys leaves an earlier source file alone.
    std::ostringstream source;
    source << "// Made by fwf-sign at build time: the public keys the program trusts.\n"
              "#include \"FWFBuiltInKeys.h\"\n\nFWF_TrustedKeys FWF_BuiltInKeys() {\n"
              "    return {\n";
    for (std::uint16_t algorithm = 1; algorithm <= 6; ++algorithm) {
        const std::string stem = (folder / std::to_string(algorithm)).string();
        // A private key that is already there is kept, so repeated runs put the same keys into the
        // source. Only the private file is looked for; a missing public file alone does not lead
        // to a new pair.
        if (!std::filesystem::exists(stem + ".private")) {
            const fwf::KeyPair pair = fwf::MakeKeyPair(algorithm);
            WriteFile(stem + ".private", pair.privateKey);
            WriteFile(stem + ".public", pair.publicKey);
        }
        // The key comes from the private file even if a public one lies beside it, so what the
        // source lists matches the key that signs.
        const fwf::Bytes key = fwf::PublicKeyOf(algorithm, ReadFile(stem + ".private"));
        source << "        {" << algorithm << ", {";
        for (std::size_t i = 0; i < key.size(); ++i) {
            // Without the conversion to unsigned the stream would write each byte as a character.
            // A new line starts after every 16 bytes.
            source << (i % 16 == 0 ? "\n             " : " ") << unsigned{key[i]} << ',';
        }
        source << "}},\n";
    }
    source << "    };\n}\n";
    const std::string text = source.str();
    WriteFile(argv[3], fwf::Bytes(text.begin(), text.end()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "keys") return Keys(argc, argv);
        if (command == "sign") return SignCommand(argc, argv);
        if (command == "damage") return Damage(argc, argv);
        if (command == "built-in") return BuiltIn(argc, argv);
        // An unknown or absent command gives exit code 2, while a command that fails gives 1
        // through the handler below.
        std::fprintf(stderr, "usage: fwf-sign keys|sign|damage|built-in ...\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fwf-sign: %s\n", error.what());
        return 1;
    }
}
