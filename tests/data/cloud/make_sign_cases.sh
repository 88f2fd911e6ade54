#!/usr/bin/env bash
# Writes sign_cases.json: request bodies with the parameter text written out by hand and the
# signature computed by openssl (not by the application), so the test compares two derivations.
set -euo pipefail
cd "$(dirname "$0")"
SECRET="0123456789abcdef0123456789abcdef"
sign() { printf '%s￥￥token=%s￥￥timestamp=%s' "$1" "$2" "$3" | openssl dgst -sha256 -hmac "$SECRET" -binary | base64; }
# name | token | timestamp | body (JSON) | parameter text
cases=(
'empty body|tok|1700000000000|{}|'
'only empty values|tok|1700000000001|{"name":"","note":""}|'
'example of the register|a1b2c3|1700000000002|{"roomIdsList":[3,1],"id":7,"name":"","_x":1}|id=7&roomIdsList=[3, 1]'
'underscore keys only|tok|1700000000003|{"_page":1,"_t":"x"}|'
'value kinds|tok|1700000000004|{"b":true,"f":false,"r":1.5,"n":null,"s":"x y","neg":-3,"m":{"z":1,"a":"t"},"l":["a",2,{"k":[true]}],"big":12345678901234}|b=true&big=12345678901234&f=false&l=[a, 2, {k: [true]}]&m={a: t, z: 1}&n=null&neg=-3&r=1.5&s=x y'
'code-unit order|tok|1700000000005|{"a":"1","Z":"2","_a":"3","ä":"4","Ａ":"5","😀":"6"}|Z=2&a=1&ä=4&😀=6&Ａ=5'
'reals|tok|1700000000006|{"x":0.1,"y":-2.25,"t":1e-7,"w":0.000001}|t=1e-7&w=0.000001&x=0.1&y=-2.25'
'texts inside lists|tok|1700000000007|{"tags":["a, b","c"],"e":[],"o":{}}|e=[]&o={}&tags=[a, b, c]'
'unicode and empty token|  |1700000000008|{"nickname":"小明 ￥"}|nickname=小明 ￥'
'nested maps sorted|tok|1700000000009|{"payload":{"tk":"abc","c":"SW","s":1},"deviceId":12}|deviceId=12&payload={c: SW, s: 1, tk: abc}'
)
{
  echo '{"secret": "'"$SECRET"'", "cases": ['
  first=1
  for c in "${cases[@]}"; do
    IFS='|' read -r name token ts body param <<<"$c"
    token="${token// /}"
    s="$(sign "$param" "$token" "$ts")"
    [ $first = 1 ] || echo ','
    first=0
    printf '  {"name": "%s", "token": "%s", "timestamp": "%s", "body": %s, "paramText": "%s", "sign": "%s"}' \
      "$name" "$token" "$ts" "$body" "$param" "$s"
  done
  echo
  echo ']}'
} > sign_cases.json
