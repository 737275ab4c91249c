; The benchmark's changes through Inno Setup's own registry functions, in
; the 64-bit view (HKLM64).
;   ISCC own_functions.iss

[Code]
function ChangeKey(const Key, Text: String; Number: Cardinal): Boolean;
var
  Failed: Integer;
begin
  Failed := 0;
  if not RegWriteStringValue(HKLM64, Key, 'T0', Text) then Failed := Failed + 1;
  if not RegWriteStringValue(HKLM64, Key, 'T1', Text) then Failed := Failed + 1;
  if not RegWriteStringValue(HKLM64, Key, 'T2', Text) then Failed := Failed + 1;
  if not RegWriteStringValue(HKLM64, Key, 'T3', Text) then Failed := Failed + 1;
  if not RegWriteDWordValue(HKLM64, Key, 'N0', Number) then Failed := Failed + 1;
  if not RegWriteDWordValue(HKLM64, Key, 'N1', Number) then Failed := Failed + 1;
  if not RegWriteDWordValue(HKLM64, Key, 'N2', Number) then Failed := Failed + 1;
  if not RegWriteDWordValue(HKLM64, Key, 'N3', Number) then Failed := Failed + 1;
  if not RegDeleteValue(HKLM64, Key, 'Old') then Failed := Failed + 1;
  if not RegDeleteKeyIfEmpty(HKLM64, Key + '\Gone') then Failed := Failed + 1;
  Result := Failed = 0;
end;

#include "changes.iss"
