; The benchmark's changes through the release's include.
;   ISCC /DQuorvaneInclude=PATH /DQuorvaneDll=PATH include.iss
#include QuorvaneInclude

[Files]
Source: "{#QuorvaneDll}"; Flags: dontcopy

[Code]
function ChangeKey(const Key, Text: String; Number: Cardinal): Boolean;
var
  Failed: Integer;
begin
  Failed := 0;
  if QuorvaneSetKeyValue(HKLM64, Key, 'T0', 1, Text) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyValue(HKLM64, Key, 'T1', 1, Text) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyValue(HKLM64, Key, 'T2', 1, Text) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyValue(HKLM64, Key, 'T3', 1, Text) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyNumber(HKLM64, Key, 'N0', Number) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyNumber(HKLM64, Key, 'N1', Number) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyNumber(HKLM64, Key, 'N2', Number) <> 0 then Failed := Failed + 1;
  if QuorvaneSetKeyNumber(HKLM64, Key, 'N3', Number) <> 0 then Failed := Failed + 1;
  if QuorvaneDeleteValue(HKLM64, Key, 'Old') <> 0 then Failed := Failed + 1;
  if QuorvaneDeleteKey(HKLM64, Key + '\Gone') <> 0 then Failed := Failed + 1;
  Result := Failed = 0;
end;

#include "changes.iss"
