// The manifest target's inputs: the package tests' manifest and the faults they refuse, in the
// forms a vendor's editor saves (a byte order mark, CR LF, comments, odd spacing).
#include <string>

#include "fuzz/corpus/Corpus.h"
#include "tests/support/FullManifest.h"

namespace qm::fuzz {

void AddManifestInputs(Corpus& corpus) {
  corpus.Seed("manifest", "full", test::kFullManifest);
  corpus.Seed("manifest", "bom-crlf",
              "\xEF\xBB\xBF[ setup ]\r\nAppName=A\r\n\tArchive =\tapp.zip \r\n");
  corpus.Seed("manifest", "empty", "");
  corpus.Seed("manifest", "unknown-key", "[Setup]\nAppName=A\nColour=red\n");
  corpus.Seed("manifest", "unknown-section", "[Other]\nAppName=A\n");
  corpus.Seed("manifest", "outside-section", "AppName=A\n");
  corpus.Seed("manifest", "not-an-assignment", "[Setup]\njust words\n");
  corpus.Seed("manifest", "twice", "[Setup]\nAppName=A\nappname=B\n");
  corpus.Seed("manifest", "unclosed-section", "[Setup\nAppName=A\n");
  corpus.Seed("manifest", "equals-in-value", "[Setup]\nComments = a = b ==\n");
  corpus.Seed("manifest", "set-assignment", "Comments= Quoted \"text\" ");
  corpus.Seed("manifest", "quoted-values",
              "[Setup]\nAppName = \" Velko Q \"\nComments=\"\"say\" \"\nVersion = \"\"\n"
              "Support = \"open\n");
  corpus.Seed("manifest", "set-quoted", "Comments = \"  kept  \"  ");
  corpus.Seed("manifest", "zero-and-controls",
              std::string("[Setup]\nAppName=A\0B\x01\r\x1A\n", 22));
}

}  // namespace qm::fuzz
