#!/usr/bin/env bash
# Reads the device database written by deploy_tests with the sqlite3 command-line tool.
set -uo pipefail
db="$1/mainbase.db"
failures=0

check() {
  local what=$1 sql=$2 expected=$3 actual
  actual=$(sqlite3 -bail "$db" "$sql" 2>&1)
  if [ "$actual" == "$expected" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

[ -f "$db" ] || { echo "no database at $db"; exit 1; }

check "tables" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name" \
"ChoiceNames
ParamsValue
SortOrderOperTypes
m_mainmenu
operations
ps_engine_vars
ps_korvanet_info"

check "project name, bound with its apostrophe" \
  "SELECT id, keyinfo, value, typeof(value) FROM ps_korvanet_info" "1|project_name|O'Brien склад|text"

check "engine variables" \
  "SELECT id, cur_oper_id, cur_author_id, cur_adr_id, cur_doc_id, quote(cur_ware_code) FROM ps_engine_vars" \
  "1|-1|-1|-1|-1|''"

check "operations created by the build" \
  "SELECT sql FROM sqlite_master WHERE name = 'operations'" \
'CREATE TABLE operations(oper_id INTEGER PRIMARY KEY,opertype_id VARCHAR,oper_name VARCHAR(40),multiplier INTEGER,oper_barcode VARCHAR(40),popup_advinfo_mode TEXT DEFAULT "")'

check "operations columns" \
  "SELECT name, type, quote(dflt_value), pk FROM pragma_table_info('operations')" \
'oper_id|INTEGER|NULL|1
opertype_id|VARCHAR|NULL|0
oper_name|VARCHAR(40)|NULL|0
multiplier|INTEGER|NULL|0
oper_barcode|VARCHAR(40)|NULL|0
popup_advinfo_mode|TEXT|'"'"'""'"'"'|0'

check "operations rows with their types; NULL and text in popup_advinfo_mode" \
  "SELECT oper_id, typeof(oper_id), quote(opertype_id), oper_name, multiplier, typeof(multiplier),
          quote(oper_barcode), quote(popup_advinfo_mode) FROM operations WHERE oper_id <> 7 ORDER BY oper_id" \
"0|integer|'3'|Без номера|0|integer|'789'|''
1|integer|'2'|Receipt|1|integer|'123'|NULL
2|integer|'2'|Приход|1|integer|'123'|'1'
3|integer|'1'|Расход 'склад'|-2|integer|'00456'|NULL
5|integer|'1'|Семь полей|3|integer|'555'|'2'"

# "7;1;Длинная;1;" is 14 bytes in code page 1251: the first 1023-byte piece keeps 1009 Z.
check "a long line is cut into 1023-byte pieces" \
  "SELECT oper_name, length(oper_barcode), quote(popup_advinfo_mode) FROM operations WHERE oper_id = 7" \
  "Длинная|1009|NULL"

check "no carriage returns survive the text-mode read" \
  "SELECT count(*) FROM operations WHERE instr(oper_barcode || ifnull(popup_advinfo_mode, ''), char(13)) > 0" "0"

check "the copied project tables" \
  "SELECT (SELECT count(*) FROM ChoiceNames), (SELECT count(*) FROM m_mainmenu),
          (SELECT count(*) FROM ParamsValue WHERE OperTypeID = 'NULL') > 0" "10|9|1"

check "integrity" "PRAGMA integrity_check" "ok"

echo "$failures failed"
[ "$failures" -eq 0 ]
